/*
 * Runs queued work in order on one background thread, which plays the phone's side. `Answer` uses
 * that queue to send a message, so replies come from another thread. The picture and voice files
 * are made on first request and then reused. The engine's `Stop` phase ends the thread.
 */
#include "engine/native/simulated/handset.h"

#include <fmt/format.h>

#include "base/files.h"
#include "base/log.h"
#include "engine/codecs/picture.h"
#include "engine/native/simulated/simulated_phone.h"
#include "engine/scene/engine.h"

namespace torvane {
namespace {

// Colour bars over a chequered strip.
Bytes DrawTestCard() {
    constexpr int Side = 256, Bar = Side / 8, Square = 16;
    Picture card(Side, Side);
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            // The top 64 rows are squares of 16 pixels, alternately 0 (black) and 7 (white). Below
            // are eight bars of 32 pixels, from 7 down to 0. Bit 2 is red, 4 green and 1 blue: x =
            // 40 falls in bar 1, giving 6, which is yellow.
            const int channels = y < Side / 4 ? (x / Square + y / Square) % 2 * 7 : 7 - x / Bar;
            const auto level = [&](int bit) -> uint8_t { return channels & bit ? 230 : 25; };
            card.At(x, y) = {level(2), level(4), level(1), 255};
        }
    }
    return EncodePng(card, PngChannels::Rgb);
}

Bytes RecordSilence() {
    // 16000 samples of two bytes, so 32000 zero bytes.
    constexpr size_t BytesPerSecond = 16000 * 2;
    return Bytes(BytesPerSecond);
}

std::string Provide(const std::string& folder, std::string_view name, Bytes (*make)()) {
    std::string path = Files::Combine(folder, name);
    if (!Files::Exists(path)) {
        Files::CreateFolder(folder);
        Files::Replace(path, make(), Files::Durability::Cached);
    }
    return path;
}

}  // namespace

// `thread` is declared last, so the mutex, the queue and `stopped` exist before `Work` starts to
// use them.
Handset::Handset()
    : folder(Files::Combine(Application::PersistentDataPath(), SimulatedPhoneFolder)), thread([this] { Work(); }) {
    Slot<Application::Device>().model = "Simulated phone";
    Slot<Application::Device>().name = "模拟手机";
    Engine::Current().On(Phase::Stop, [this] { Stop(); });
}

Handset::~Handset() { Stop(); }

void Handset::LogCall(std::string_view name) { Log::Info(fmt::format("[SimulatedPhone] {}", name)); }

void Handset::Later(std::function<void()> work) {
    const std::lock_guard lock(mutex);
    if (!stopped) waiting.push_back(std::move(work));
    changed.notify_one();
}

void Handset::Answer(std::string_view object, std::string_view member, std::string_view text) {
    // Copies the texts, as the caller's views may be gone when the work runs.
    Later([this, object = std::string(object), member = std::string(member), text = std::string(text)] {
        sender.Send(object, member, text);
    });
}

std::string Handset::PictureFile() const { return Provide(folder, "test-card.png", DrawTestCard); }

std::string Handset::VoiceFile() const { return Provide(folder, "silence.pcm", RecordSilence); }

void Handset::Work() {
    for (;;) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return stopped || !waiting.empty(); });
        // Tested before the queue, so a stop drops what waits.
        if (stopped) return;
        const auto work = std::move(waiting.front());
        waiting.pop_front();
        // Work may call `Later` itself, which would deadlock if the lock were still held.
        lock.unlock();
        Log::Guard(work);
    }
}

void Handset::Stop() {
    {
        const std::lock_guard lock(mutex);
        stopped = true;
    }
    changed.notify_one();
    // Waits for work in progress. A second call, from the destructor, finds nothing to join.
    if (thread.joinable()) thread.join();
    waiting.clear();
}

}  // namespace torvane
