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

// One headless run of the game on the data folder `data`, scripted by `script` (JSON lines).
inline GameRun PlayGame(const zuv::test::TempDir& scratch, const std::string& data, const std::string& script,
                        const std::string& extra = "") {
    GameRun run;
    std::string scriptFile = scratch.File("script.jsonl"), traceFile = scratch.File("trace.jsonl"),
                outFile = scratch.File("out.txt");
    std::ofstream(scriptFile) << script;
    std::string cmd = "'" + Binary() + "' --headless --input '" + scriptFile + "' --trace '" + traceFile +
                      "' --data-dir '" + data + "' " + extra + " >'" + outFile + "' 2>&1";
    int status = std::system(cmd.c_str());
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream o(outFile);
    run.output.assign(std::istreambuf_iterator<char>(o), {});
    std::ifstream t(traceFile);
    for (std::string line; std::getline(t, line);)
        if (!line.empty()) run.trace.push_back(nlohmann::json::parse(line, nullptr, false));
    return run;
}

}  // namespace e2e
