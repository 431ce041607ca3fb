#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace levelstool {

class ToolContext;

// encrypt IN OUT: a plain level JSON file into the encrypted form the game ships.
int RunEncrypt(const std::vector<std::string>& args, ToolContext& context, std::ostream& out);
// decrypt IN: prints the JSON of a level file in either form.
int RunDecrypt(const std::vector<std::string>& args, ToolContext& context, std::ostream& out);
// password LENGTH: a new random password for a level set.
int RunPassword(const std::vector<std::string>& args, ToolContext& context, std::ostream& out);

}  // namespace levelstool
