// iconpng: the desktop's PNG icons from their SVG, at build time.
//
//   iconpng --svg deploy/linux/com.tarven.zuvstepper.svg --size 256 --out 256x256/apps/com.tarven.zuvstepper.png
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/app/CommandLine.h"
#include "platform/core/ExitCode.h"
#include "platform/core/Version.h"
#include "platform/render/SvgRaster.h"

// Turns one SVG into one square PNG: the parsed options go straight to WritePng, whose status
// decides the exit code and the message on stderr.
int main(int argc, char** argv) {
    CLI::App cli{"Writes an SVG icon as a square PNG"};
    cli.set_version_flag("--version", zuv::Version::Line("iconpng"));
    std::string svg, out;
    int size = 0;
    cli.add_option("--svg", svg, "the icon")->required()->check(CLI::ExistingFile);
    cli.add_option("--size", size, "width and height in pixels")->required()->check(CLI::Range(1, 4096));
    cli.add_option("--out", out, "the PNG to write (its folder is made)")->required();
    // A value here ends the run with that exit code; without one the options are filled in.
    if (std::optional<int> done = zuv::CommandLine::Parse(cli, argc, argv)) return *done;

    std::error_code ec;
    std::filesystem::path folder = std::filesystem::path(out).parent_path();
    // A bare name such as icon.png has an empty parent path and so no folder to make; for
    // 256x256/apps/icon.png both levels are created.
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    zuv::Status written = zuv::SvgRaster::WritePng(svg, size, size, out);
    if (!written) {
        std::fprintf(stderr, "iconpng: %s\n", written.error().message.c_str());
        return zuv::kExitInput;
    }
    return zuv::kExitSuccess;
}
