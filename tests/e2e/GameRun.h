// Runs the real binary on the whole game with an input script and reads its trace back.
#pragma once

#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace e2e {

struct GameRun {
    int exitCode = -1;
    std::string output;                 // stdout and stderr
    std::vector<nlohmann::json> trace;  // one event per line

    std::vector<nlohmann::json> Events(const std::string& ev) const {
        std::vector<nlohmann::json> out;
        for (const auto& e : trace)
            if (e["ev"] == ev) out.push_back(e);
        return out;
    }
    // The first event carrying all of `fields`, or null.
    nlohmann::json First(const nlohmann::json& fields) const {
        for (const auto& e : trace) {
            bool all = true;
            for (auto it = fields.begin(); it != fields.end(); ++it) all &= e.contains(it.key()) && e[it.key()] == it.value();
            if (all) return e;
        }
        return nullptr;
    }
};

inline const std::string& Binary() {
    static const std::string path = std::string(ZUV_BINARY_DIR) + "/zuvstepper";
    return path;
}

// Runs `command` through the shell with its stdout and stderr going to `outFile`, then reads them
// back, and the trace the command wrote to `traceFile` (none when empty).
inline GameRun RunCommand(const std::string& command, const std::string& outFile, const std::string& traceFile = "") {
    GameRun run;
    int status = std::system((command + " >'" + outFile + "' 2>&1").c_str());
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream o(outFile);
    run.output.assign(std::istreambuf_iterator<char>(o), {});
    if (traceFile.empty()) return run;
    std::ifstream t(traceFile);
    for (std::string line; std::getline(t, line);)
        if (!line.empty()) run.trace.push_back(nlohmann::json::parse(line, nullptr, false));
    return run;
}

// One headless run of the game on the data folder `data`, scripted by `script` (JSON lines).
inline GameRun PlayGame(const zuv::test::TempDir& scratch, const std::string& data, const std::string& script,
                        const std::string& extra = "") {
    std::string scriptFile = scratch.File("script.jsonl"), traceFile = scratch.File("trace.jsonl");
    std::ofstream(scriptFile) << script;
    std::string cmd = "'" + Binary() + "' --headless --input '" + scriptFile + "' --trace '" + traceFile +
                      "' --data-dir '" + data + "' " + extra;
    return RunCommand(cmd, scratch.File("out.txt"), traceFile);
}

}  // namespace e2e
