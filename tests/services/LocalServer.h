/*
 * Runs the Python analytics server for a test and talks to it over two channels. Pipes carry the
 * process control: the server prints its port once on stdout, takes the up command on stdin and
 * ends when stdin closes. HTTP requests through curl carry the settings and the statistics. A
 * failed start leaves the process id or port unset, so a test has to check Running before it uses
 * the object.
 */
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <curl/curl.h>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// The test analytics server (analytics_server.py), run as a child process for the life of the object.
class LocalServer {
public:
    // down: the port is held, connections to it refused, until Up.
    explicit LocalServer(bool down = false)
    {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // The child drops its copies of the parent's ends. If it kept the write end of its own
        // stdin, that input would never close and Stop could not end it.
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        // A relative path, so the tests have to run from the directory that contains tests.
        const std::string script = "tests/services/analytics_server.py";
        char* argv[] = {const_cast<char*>("python3"), const_cast<char*>(script.c_str()),
                        const_cast<char*>(down ? "--down" : "0"), nullptr};
        if (posix_spawnp(&m_pid, "python3", &actions, nullptr, argv, environ) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        m_stdin = in[1];
        std::FILE* reader = fdopen(out[0], "r");
        // Blocks until the port is printed, which also tells that the server is ready. The parent
        // has closed its copy of the write end, so a server that dies early gives end of file
        // instead of a hang.
        if (reader && std::fscanf(reader, "%d", &m_port) != 1) {
            m_port = 0;
        }
        if (reader) {
            std::fclose(reader);
        }
    }
    ~LocalServer() { Stop(); }
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    void Stop()
    {
        if (m_pid <= 0) {
            return;
        }
        close(m_stdin);
        int status = 0;
        // A held request keeps a worker busy; the server still stops when its input closes.
        for (int i = 0; i < 200 && waitpid(m_pid, &status, WNOHANG) == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The loop waits about 2 s at most. If it already reaped the child, waitpid now returns
        // -1, not 0, so no signal goes to a process id that may have been reused.
        if (waitpid(m_pid, &status, WNOHANG) == 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
    }

    bool Running() const { return m_pid > 0 && m_port > 0; }
    // A held port starts taking connections.
    void Up()
    {
        const char line[] = "up\n";
        // The size less 1 leaves out the terminating null, so exactly the three bytes of the
        // command are sent.
        [[maybe_unused]] const auto written = write(m_stdin, line, sizeof line - 1);
    }
    int Port() const { return m_port; }
    std::string Url(const char* path = "/events") const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

    void Control(const nlohmann::json& settings) { Request("/control", settings.dump()); }
    // With exceptions off, an answer that is not JSON, such as the empty text of a failed request,
    // gives a discarded value.
    nlohmann::json Stats() { return nlohmann::json::parse(Request("/stats", {}), nullptr, false); }

private:
    static size_t Collect(char* data, size_t size, size_t count, void* out)
    {
        static_cast<std::string*>(out)->append(data, size * count);
        // curl treats any other count as an error and ends the transfer.
        return size * count;
    }

    std::string Request(const char* path, const std::string& body)
    {
        std::string answer;
        CURL* curl = curl_easy_init();
        const std::string url = Url(path);
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 5000L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
        if (!body.empty()) {
            // Setting a body turns the request into a POST; without one it stays a GET. curl does
            // not copy the body, so it has to live until the transfer ends.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        }
        curl_easy_perform(curl);
        curl_easy_cleanup(curl);
        return answer;
    }

    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_port = 0;
};
