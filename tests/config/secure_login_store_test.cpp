/*
 * Tests the login store against a recording phone whose native read and write calls end in a map.
 * Reading a record first moves its older plain copy, from the preferences or a file, into the
 * store, and that copy may go only once the store holds it. Failures come back as nullopt or false
 * and are logged by exception type, without the value.
 */
#include "config/secure_login_store.h"

#include <map>

#include "base/files.h"
#include "engine/scene/preferences.h"
#include "support/engine_test.h"
#include "support/phone/recording_phone.h"

namespace torvane {
namespace {

using namespace SecureLoginStore;

constexpr std::string_view GuestKey = "torvane_production_guest_credential_v1";
constexpr std::string_view HistoryFile = "data/torvane_production_login_data_cache.txt";

class SecureLoginStoreTest : public EngineTest {
protected:
    SecureLoginStoreTest() : EngineTest(RuntimePlatform::Android) {
        // Argument 1 is the record's name and, for write, argument 2 its value. A name not yet in
        // the map yields an empty string, so Read gives "" for a missing record, as distinct from
        // nullopt for a failure.
        phone.On("TorvaneSecureLoginStore.read", [this](NativeArguments a) { return stored[a[1].As<std::string>()]; });
        phone.On("TorvaneSecureLoginStore.write", [this](NativeArguments a) {
            stored[a[1].As<std::string>()] = a[2].As<std::string>();
            return true;
        });
    }

    // The planted values contain "old", which lets a test search the preferences file for
    // leftovers.
    void LeaveOlderRecords(std::string_view history = "\xEF\xBB\xBF旧记录") {
        Preferences::SetString(GuestKey, "old guest");
        Preferences::SetString("qomu_passwd", "old password");
        Preferences::Save();
        folder.Write(HistoryFile, history);
        folder.Write("data/HistoryLoginData.xml", "<old/>");
    }

    bool OlderRecordsAreIntact() {
        return Preferences::HasKey(GuestKey) && Preferences::HasKey("qomu_passwd") &&
               Files::Exists(folder / HistoryFile);
    }

    RecordingPhone phone;
    std::map<std::string, std::string> stored;
};

TEST_F(SecureLoginStoreTest, OlderRecordsMoveInOnceAndLeaveNoPlainCopy) {
    EXPECT_EQ(Read("guest"), "");
    // In the second round the store already holds a history, so "came back" is deleted without
    // replacing it.
    for (const char* history : {"\xEF\xBB\xBF旧记录", "came back"}) {
        LeaveOlderRecords(history);
        EXPECT_EQ(Read("history"), "旧记录");
        // Records move one at a time: reading the history leaves the guest credential where it
        // was.
        EXPECT_TRUE(Preferences::HasKey(GuestKey));
        EXPECT_EQ(Read("guest"), "old guest");
        EXPECT_THAT(Files::List(folder / "data"), testing::ElementsAre(Preferences::FileName));
        EXPECT_THAT(Files::ReadText(folder / "data/preferences.json"), testing::Not(testing::HasSubstr("old")));
    }
    EXPECT_EQ(stored["history"], "旧记录");

    LeaveOlderRecords();
    // An emptied record counts as held, so the older file must not be read back in.
    EXPECT_TRUE(Write("history", ""));
    EXPECT_EQ(Read("history"), "");
}

TEST_F(SecureLoginStoreTest, OlderRecordsStayUntilTheStoreHoldsThem) {
    LeaveOlderRecords(std::string(MaxBytes + 1, 'x'));
    EXPECT_EQ(Read("history"), std::nullopt);
    EXPECT_TRUE(log.Has("Secure login storage read failed: IOException"));
    // A byte that cannot occur in UTF-8; like the oversized record, it is not moved.
    LeaveOlderRecords("\xFF");
    EXPECT_EQ(Read("history"), std::nullopt);

    LeaveOlderRecords();
    // The phone declines the write, so Read cannot complete the move and reports failure instead
    // of handing out the plain copy.
    phone.Give("TorvaneSecureLoginStore.write", false);
    EXPECT_EQ(Read("guest"), std::nullopt);
    EXPECT_FALSE(Write("history", "new"));
    // The exception's message quotes the value, so only its type may reach the log.
    phone.Fail("TorvaneSecureLoginStore.write", "cannot store 'secret'");
    EXPECT_FALSE(Write("history", "secret"));
    phone.Give("TorvaneSecureLoginStore.read", nullptr);
    EXPECT_EQ(Read("history"), std::nullopt);
    EXPECT_TRUE(OlderRecordsAreIntact());
    EXPECT_TRUE(log.Has("Secure login storage write failed: JavaException"));
    EXPECT_FALSE(log.Has("secret"));

    // On this platform reads and writes both fail and leave the older records alone.
    Restart(RuntimePlatform::IPhone);
    EXPECT_EQ(Read("guest"), std::nullopt);
    EXPECT_FALSE(Write("guest", "new"));
    EXPECT_TRUE(OlderRecordsAreIntact());
}

TEST_F(SecureLoginStoreTest, WhatTheStoreMustNotGetNeverReachesIt) {
    EXPECT_EQ(Read("Guest"), std::nullopt);
    EXPECT_FALSE(Write("", "value"));
    EXPECT_FALSE(Write("guest", std::string(MaxBytes + 1, 'x')));
    // These bytes encode a lone surrogate, U+D800, which is not valid UTF-8.
    EXPECT_FALSE(Write("guest", "\xED\xA0\x80"));
    EXPECT_THAT(phone.TakeCalls(), testing::IsEmpty());
    // The limit is inclusive: MaxBytes passes, one more does not.
    EXPECT_TRUE(Write("guest", std::string(MaxBytes, 'x')));
}

}  // namespace
}  // namespace torvane
