// torvane-fuzz: libFuzzer targets for whatever reads bytes from outside. docs/fuzzing.md says how to run and add one.
#pragma once

#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "base/errors.h"

namespace torvane::fuzz {

using Seeds = std::vector<std::string>;
using Dice = std::minstd_rand;

struct Target {
    // Made by code at each start, so that they follow the formats.
    Seeds seeds;
    // Tries one input. It may refuse it with one of our exceptions; any other kind is a finding.
    std::function<void(std::string_view input)> run;
    // A change that knows the format, or false to leave this one to libFuzzer.
    std::function<bool(std::string& input, Dice& dice)> mutate;
    size_t maxBytes = 4096;
};

// At namespace scope, offers a target under a name. `make` is called for the chosen target alone, in its confinement.
struct Offer {
    Offer(std::string_view name, Target (*make)());
};

// The target's own folder, which lasts from run to run, and one below it for this process.
const std::string& HomeFolder();
const std::string& ScratchFolder();

// Ends the process with a finding unless the promise holds.
void Expect(bool holds, std::string_view promise);
// The same for an error message that comes from a library and not from one of our checks.
void ExpectOwnWords(std::string_view message);

// False when `step` raises one of our exceptions.
template <class F>
bool Passes(F step) {
    try {
        step();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// Replaces, removes, repeats or moves one value of a JSON document, half of the time.
bool MutateJson(std::string& input, Dice& dice);

}  // namespace torvane::fuzz
