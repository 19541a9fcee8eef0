#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "engine/native/messages.h"

namespace torvane {

// What the simulated Android and iOS phones have in common. It lives in a slot.
class Handset {
public:
    // What the simulated user picks, scans, says and is.
    static constexpr std::string_view DeviceId = "simulated-device";
    static constexpr std::string_view Contact = "模拟联系人,00000000000";
    static constexpr std::string_view QrContent = "simulated-qr-code";
    static constexpr std::string_view Speech = "模拟语音";
    static constexpr std::string_view PaymentStatus = "simulated-payment";
    static constexpr std::string_view Country = "模拟国", Province = "模拟省", City = "模拟市", District = "模拟区";
    static constexpr double Latitude = 12.34, Longitude = 56.78;

    Handset();
    ~Handset();

    static void LogCall(std::string_view name);

    // Runs `work` on the phone's own thread, in order. What is still waiting when the engine stops is dropped.
    void Later(std::function<void()> work);
    void Answer(std::string_view object, std::string_view member, std::string_view text = "");

    const std::string& Folder() const { return folder; }
    // The paths of a test card and of a second of silence, written when they are first asked for.
    std::string PictureFile() const;
    std::string VoiceFile() const;

    std::string clipboard;  // main thread only

private:
    void Work();
    void Stop();

    const std::string folder;
    const NativeMessageSender sender;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> waiting;
    bool stopped = false;
    std::thread thread;
};

}  // namespace torvane
