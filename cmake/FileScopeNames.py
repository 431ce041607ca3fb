#!/usr/bin/env python3
"""Fails when two sources of one target define the same name at file scope.

    FileScopeNames.py TARGET STAMP LIST [ROOT]

LIST names the target's sources, one a line (shown relative to ROOT). Sources compiled together (unity batches) share one unnamed
namespace, so a helper `State` or `Child()` in two of them is a redefinition, or worse, a quiet overload that the
other file's calls may pick. The batches shift as sources come and go, so every pair is checked here, not only
the pairs that happen to share a batch today. On success STAMP is written.

The reading is deliberately simple: comments, strings and preprocessor lines are dropped, braces are counted, and
the names declared directly inside an unnamed namespace (or with `static` at namespace scope) are collected.
"""
import collections
import os
import re
import sys

WORDS = {
    'auto', 'bool', 'char', 'class', 'const', 'constexpr', 'double', 'enum', 'eng', 'extern', 'final', 'float',
    'inline', 'int', 'long', 'mutable', 'noexcept', 'operator', 'override', 'return', 'short', 'signed', 'static',
    'std', 'struct', 'template', 'thread_local', 'typename', 'unsigned', 'void', 'volatile',
}


def plain(text):
    text = re.sub(r'//[^\n]*', '', text)
    text = re.sub(r'/\*.*?\*/', '', text, flags=re.S)
    text = re.sub(r'R"(\w*)\((.*?)\)\1"', '""', text, flags=re.S)
    text = re.sub(r'"(\\.|[^"\\\n])*"', '""', text)
    text = re.sub(r"(?<![0-9A-Fa-f])'(\\.|[^'\\\n])*'", "''", text)
    text = re.sub(r'^\s*#[^\n]*(\\\n[^\n]*)*', '', text, flags=re.M)
    # A macro used as a declaration without its semicolon (ENG_REGISTER_COMPONENT(X)).
    text = re.sub(r'^\s*[A-Z][A-Z0-9_]*\([^;\n]*\)\s*$', '', text, flags=re.M)
    return text


def declared(statement):
    """The name a statement at namespace scope declares, or None."""
    t = ' '.join(statement.split())
    t = re.sub(r'^template\s*<.*?>\s*', '', t)
    if not t or re.match(r'(using\s+namespace|namespace|friend|static_assert)\b', t):
        return None
    m = re.match(r'using\s+(\w+)\s*=', t)
    if m:
        return m.group(1)
    if t.startswith('using '):
        return None  # a using-declaration names what is declared elsewhere
    m = re.match(r'(?:\w+\s+)*?(?:struct|class|union|enum(?:\s+class)?)\s+(\w+)', t)
    if m and '(' not in t[:m.start(1)]:
        return m.group(1)
    head = re.split(r'\s*=', t, maxsplit=1)[0]
    if '(' in head:
        before = head.split('(')[0]
        if 'operator' in before:
            return None
        ids = re.findall(r'[A-Za-z_]\w*', before)
    else:
        ids = re.findall(r'[A-Za-z_]\w*', re.split(r'[\[{;]', head)[0])
        if len(ids) < 2:
            return None
    return ids[-1] if ids and ids[-1] not in WORDS else None


def file_scope_names(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        text = plain(f.read())
    names = set()
    scopes = []  # 'unnamed', 'named' (namespaces) or 'other' (anything else in braces)
    statement = ''
    parens = 0

    def at_namespace_scope():
        return all(s != 'other' for s in scopes)

    def note(stmt):
        if at_namespace_scope() and ('unnamed' in scopes or re.match(r'\s*(template\s*<[^>]*>\s*)?static\b', stmt)):
            name = declared(stmt)
            if name:
                # The same alias twice is allowed: the text tells it from a real clash.
                alias = ' '.join(stmt.split()) if re.match(r'\s*using\s', stmt) else None
                names.add((name, alias))

    for c in text:
        if c in '()':
            parens += 1 if c == '(' else -1
            statement += c
        elif c == '{' and parens == 0:
            s = statement.strip()
            if re.fullmatch(r'(inline\s+)?namespace', s):
                scopes.append('unnamed')
            elif re.fullmatch(r'(inline\s+)?namespace\s+[\w:]+', s) or s == 'extern ""':
                scopes.append('named')
            else:
                note(s)
                scopes.append('other')
            statement = ''
        elif c == '}' and parens == 0:
            if scopes:
                scopes.pop()
            statement = ''
        elif c == ';' and parens == 0:
            note(statement)
            statement = ''
        else:
            statement += c
    return names


def main():
    target, stamp, listing = sys.argv[1:4]
    root = sys.argv[4] if len(sys.argv) > 4 else None
    with open(listing, encoding='utf-8') as f:
        sources = [line.strip() for line in f if line.strip().endswith(('.cpp', '.cc', '.cxx'))]
    where = collections.defaultdict(list)
    aliases = collections.defaultdict(set)
    for source in sources:
        for name, alias in file_scope_names(source):
            where[name].append(source)
            aliases[name].add(alias)
    clashes = {name: files for name, files in where.items()
               if len(files) > 1 and (None in aliases[name] or len(aliases[name]) > 1)}
    for name, files in sorted(clashes.items()):
        files = [os.path.relpath(f, root) if root else f for f in files]
        print(f"{target}: `{name}` is defined at file scope in {len(files)} sources: {', '.join(sorted(files))}",
              file=sys.stderr)
    if clashes:
        print(f"{target}: its sources are compiled together in batches, so names at file scope (static or in an "
              "unnamed namespace) must differ between them: give each a name of its own, or share one through a "
              "header (GECKO_UNITY=OFF compiles them one by one)", file=sys.stderr)
        return 1
    with open(stamp, 'w', encoding='utf-8') as f:
        f.write('\n'.join(sources) + '\n')
    return 0


if __name__ == '__main__':
    sys.exit(main())
