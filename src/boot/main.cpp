#include "boot/launch.h"

int main(int argc, char** argv) {
    return torvane::Main(argc, argv, [](const torvane::CommandLine& line) { return torvane::Launch(line); });
}
