#include "boot/launch.h"

int main(int argc, char** argv) {
    return torvane::Main(argc, argv, [](const torvane::CommandLine& line) {
        torvane::Launch(line);
        return 0;
    });
}
