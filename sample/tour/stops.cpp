/*
 * Walks through the sample and checks at each stop what the screen shows or the log says.
 * VisitEveryStop runs the table `Stops` in order with one Player, and a stop relies on where the
 * one before it left the application: Table, Chat and Friends each tap their way in and tap 返回 to
 * get back. A stop returns a short finding, and what is amiss leaves it as an exception that ends
 * the walk. `visit` starts at 1, and Update, SignIn and Chat expect something else from the second
 * visit on.
 */
#include "stops.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "base/errors.h"
#include "engine/canvas/scroll_view.h"
#include "engine/render/graphics.h"
#include "engine/scene/application.h"
#include "ui/loading.h"

namespace torvane::tour {
namespace {

// Looks once and does not wait, so what it checks must have settled before the call.
void Require(bool holds, const std::string& complaint) {
    if (!holds) throw InvalidOperationException(complaint);
}

// A distance on the sample's canvas, which is at least 1920 by 1080, in fractions of the screen.
Vector2 Units(float x, float y) {
    // The smaller ratio is the canvas's scale. On 2400 by 1080 it is min(1.25, 1) = 1, so 300
    // units are 300 pixels, or 0.125 of the width. Player::Pull multiplies by the screen again.
    const Vector2 screen = Screen::Size();
    return Vector2(x, y) * std::min(screen.x / 1920, screen.y / 1080) / screen;
}

// Each stop gives what it found, in a few words.
using Finding = Task<std::string>;

Finding Configuration(Player& player, int) {
    // The text stops before the number, so the revision itself is not checked.
    co_await player.AwaitLog("[NewProduction] network revision=");
    co_return "signed, and accepted";
}

Finding Update(Player& player, int visit) {
    // The download may be over in a few frames, so each is looked at, and the one nearest half way is kept.
    std::optional<Picture> halfWay;
    // Starting at 0.5 leaves out a bar at 0 or 1, as the distance must be smaller. Progress of 0.2
    // is kept at 0.3, 0.45 replaces it at 0.05, and 0.7 does not.
    float nearest = 0.5f;
    // The condition also does the collecting. Await asks it when a frame is drawn, so the screen
    // can be read there.
    co_await player.Await("the scripts to start", [&] {
        const Loading::Status& panel = Loading::Current();
        const float distance = std::abs(panel.progress - 0.5f);
        if (panel.title.starts_with("更新 ") && distance < nearest) {
            nearest = distance;
            halfWay = Graphics::ReadScreen();
        }
        return !panel.shown;
    });
    co_await player.AwaitLog("[Sample] ready");

    if (!Application::IsMobilePlatform()) co_return "none on a desktop";
    // A first visit has to download something. A later one may find it all in place and show no
    // progress.
    Require(halfWay || visit > 1, "The progress bar never moved");
    if (halfWay) player.Save("update", *halfWay);
    co_return Loading::Current().version +
        (halfWay ? ", downloaded and verified" : ", verified with nothing to download");
}

Finding SignIn(Player& player, int visit) {
    const bool phone = Application::IsMobilePlatform();
    // Only Android has a secure store.
    const bool remembered = visit > 1 && Application::Platform() == RuntimePlatform::Android;
    // A remembered player is not asked to sign in, so waiting for the button would only run out of
    // time.
    if (!remembered) {
        co_await player.AwaitText("游客登录");
        co_await player.Photograph("sign-in");
        co_await player.Tap(phone ? "微信登录" : "游客登录");
    }
    const std::string account = phone ? "10001" : "10002";
    // Awaited on both ways, so a remembered sign-in has to lead to the same account.
    co_await player.AwaitText("ID " + account);
    co_return fmt::format("account {}, {}", account,
                          remembered ? "remembered"
                          : phone    ? "through the phone"
                                     : "as a guest");
}

Finding Gateway(Player& player, int) {
    co_await player.AwaitLog("[Sample] the gateway answered 你好");
    co_await player.AwaitText("已连接");
    co_return "connected, and answered";
}

Finding Lobby(Player& player, int) {
    co_await player.Photograph("lobby");

    const Ref<ScrollView> notices = (co_await player.Reach("notices"))->GetComponent<ScrollView>();
    co_await player.Drag("notices", Units(-300, 0));
    // Three notices rest at 0, 0.5 and 1, so the second is at 0.5. The tolerance allows for a
    // scroll that only comes close to it.
    co_await player.Await("the second of three notices",
                          [&] { return std::abs(notices->HorizontalNormalizedPosition() - 0.5f) < 0.0005f; });

    const Ref<ScrollView> rooms = (co_await player.Reach("rooms"))->GetComponent<ScrollView>();
    // The bracket and the tag are part of the match: they tell room 1 from rooms 11 or 21.
    co_await player.AwaitText(">1</color> 号房");
    for (int swipe = 0; swipe < 3; ++swipe) co_await player.Drag("rooms", Units(0, 360));
    // A finger on the list stops it.
    co_await player.Tap("rooms");
    // All three must hold in one frame: the list is at rest, room 1 has gone from it, and other
    // rooms have taken its place. A seat tapped while the list still moved could slip from under
    // the finger.
    co_await player.Await("the list to leave its first rooms and rest", [&] {
        return rooms->Velocity() == Vector2(0) && !Player::Sees(">1</color> 号房") && Player::Sees("号房");
    });
    co_await player.Tap("seat");
    co_await player.AwaitText("已订");
    co_await player.Photograph("lobby-scrolled");
    co_return "turned a notice, scrolled the rooms, booked a seat";
}

Finding Table(Player& player, int) {
    // These pauses only pose the pictures: the card chases the finger, and the sparks have to spread.
    constexpr double Pose = 0.4;
    co_await player.Tap("Table");
    co_await player.Grab("Right");
    // The finger stays down through the pause and the picture. This part must leave the card
    // closed, and the 200 units that follow must be enough to open it.
    co_await player.Pull(Units(-255, 0));
    co_await WaitForSeconds(Pose);
    co_await player.Photograph("table-peeling");
    Require(!Player::Sees("开牌了"), "The card opened before it was let go");
    co_await player.Pull(Units(-200, 0));
    co_await player.LetGo();
    co_await player.AwaitText("开牌了");
    co_await WaitForSeconds(Pose);
    co_await player.Photograph("table-peeled");

    co_await player.Tap("搓牌");
    co_await player.AwaitText("长长地一搓");
    co_await player.Grab("hint");
    // Fractions of the screen's height, not Units: 0.4 and then 0.35, so the finger travels three
    // quarters of it in all.
    co_await player.Pull({0, 0.4f});
    co_await player.Photograph("table-rubbing");
    co_await player.Pull({0, 0.35f});
    co_await player.LetGo();
    co_await player.AwaitText("开牌了");
    co_await player.Photograph("table-rubbed");
    co_await player.Tap("返回");
    co_return "peeled one card open and rubbed another";
}

Finding Chat(Player& player, int visit) {
    // The number makes each visit's message its own: the third visit looks for the second's
    // greeting in the history, then sends one with a 3.
    const auto greeting = [](int number) { return fmt::format("第 {} 次来，马上到", number); };
    co_await player.Tap("Chat");
    co_await player.AwaitText("小梅");
    if (visit > 1) Require(Player::Sees(greeting(visit - 1)), "The last visit's message is gone from the history");

    co_await player.Tap("field");
    // The extra x is there for Backspace to remove. The text awaited below would not match if it
    // stayed.
    co_await player.Type(greeting(visit) + "x");
    co_await player.Press(KeyCode::Backspace);
    co_await player.Type("，谁输谁是笨蛋");
    co_await player.Tap("cool");
    co_await player.Tap("发送");
    // Checks two things in one label: the last word typed comes back as two stars, and the tapped
    // sticker stands in the text as [cool].
    co_await player.AwaitText(greeting(visit) + "，谁输谁是**[cool]");
    co_await player.AwaitLog("[Sample] the gateway took message 1");

    co_await player.Tap("zhong");
    co_await player.Tap("field");
    co_await player.Type("在手，等着吧");
    // The first message went out by the button, this one goes by the Return key.
    co_await player.Press(KeyCode::Return);
    co_await player.AwaitLog("[Sample] the gateway took message 2");
    co_await player.AwaitText("在手，等着吧");

    // This text is not sent. It is in the field for the picture.
    co_await player.Tap("field");
    co_await player.Type("一言为定");
    co_await player.Tap("heart");
    co_await player.Photograph("chat");
    co_await player.Tap("返回");
    co_return fmt::format("{}sent two messages, one with a word masked", visit > 1 ? "found the history, " : "");
}

Finding Friends(Player& player, int) {
    co_await player.Tap("Friends");
    co_await player.AwaitText("520131 号房");
    // Waits until the sticker can be touched and does nothing with it.
    co_await player.Reach("sticker");
    co_await player.Tap("收听语音");
    // A desktop passes by saying that it can't play the clip.
    co_await player.AwaitText(Application::IsMobilePlatform() ? "语音播放完毕" : "语音只能在手机上播放");
    co_await player.Tap("朗读邀请");
    co_await player.AwaitLog("合成成功");
    co_await player.Photograph("friends");
    co_await player.Tap("返回");
    // The walk is over only when the lobby is back.
    co_await player.AwaitText("游戏大厅");
    co_return "read a QR code, fetched a sticker, asked for a voice clip and for speech";
}

// The order is the route, so a stop can't be moved without regard to where it starts and ends.
constexpr std::pair<const char*, Finding (*)(Player&, int visit)> Stops[] = {
    {"configuration", Configuration},
    {"update", Update},
    {"sign-in", SignIn},
    {"gateway", Gateway},
    {"lobby", Lobby},
    {"table", Table},
    {"chat", Chat},
    {"friends", Friends},
};

}  // namespace

// The player is taken by value and lives as long as this coroutine. The stops get it by reference,
// so the numbers of the screenshots run on from stop to stop.
Routine VisitEveryStop(Player player, int visit) {
    for (const auto& [name, stop] : Stops) {
        fmt::print("  {:15}", name);
        // The line has no end yet, so it is flushed to show which stop is under way. After a
        // failure, the last name stands without a finding.
        std::fflush(stdout);
        fmt::print("{}\n", co_await stop(player, visit));
    }
}

}  // namespace torvane::tour
