/*
 * Fetches the signed configuration at start and again about every five minutes, and keeps adopted
 * envelopes in two cache files used in turn. Run drives it: LoadTrust reads the packaged keys and
 * the cache once, then in each round RefreshRemote asks the candidate addresses in turn, and Adopt
 * checks, stores and applies what they answer. State holds what is current for the static methods,
 * while the component's own fields hold the highest revision accepted, which may have expired. A
 * download that is refused leaves the previous configuration in place.
 */
#include "config/production_network_config.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/errors.h"
#include "base/files.h"
#include "base/log.h"
#include "base/text.h"
#include "config/address_rules.h"
#include "config/field_rules.h"
#include "config/trust_settings.h"
#include "core/util.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene_object.h"
#include "engine/web/web_request.h"
#include "ui/loading.h"
#include "ui/tips.h"

namespace torvane {
namespace {

using Config = ProductionNetworkConfig::Config;

constexpr double RefreshSeconds = 300;
constexpr double RequestTimeoutSeconds = 8;

struct State {
    Ref<ProductionNetworkConfig> instance;
    std::shared_ptr<const Config> current;
    std::string currentJson;

    void Clear() {
        current.reset();
        currentJson.clear();
    }

    // With revision 7 current, 6 is refused, 7 passes only with identical text, and 8 passes. With
    // nothing current everything passes, which is why Adopt also compares with the highest cached
    // revision.
    void CheckRevision(const Config& c, const std::string& json) const {
        if (current && (c.revision < current->revision || (c.revision == current->revision && json != currentJson))) {
            throw InvalidDataException("配置回退或同版本内容冲突",
                                       fmt::format("revision={} current={}", c.revision, current->revision));
        }
    }
};

class BoundedDownload final : public DownloadBuffer {
public:
    BoundedDownload() : DownloadBuffer(ProductionNetworkConfig::MaxBytes) {}
};

std::string CachePath(int slot) {
    return fmt::format("{}/torvane-production-network-{}.json", Application::PersistentDataPath(), slot);
}

std::string ReadCache(int slot) {
    const std::string path = CachePath(slot);
    if (Files::Length(path) > ProductionNetworkConfig::MaxBytes) throw InvalidDataException("配置文件过大");
    return Files::ReadText(path, ProductionNetworkConfig::MaxBytes);
}

// No signature covers the blanks of an envelope. One that was padded up to the cap goes without the mark, or it could
// not be read back and the revisions below it would be accepted again.
void WriteCache(int slot, const std::string& wire) {
    // The cap covers the mark too: with a three-byte mark, an envelope of 32765 bytes gets it and
    // one of 32766 is written bare.
    const bool markFits = ByteOrderMark.size() + wire.size() <= ProductionNetworkConfig::MaxBytes;
    Files::Replace(CachePath(slot), markFits ? std::string(ByteOrderMark) + wire : wire);
}

void PublishEndpoints(const Config& c) {
    auto& endpoints = Util::Values();
    endpoints.PayWeb = c.adminBase;
    endpoints.GameDownLaod = c.downloadPage;
    endpoints.LaodImage = c.fileDownloadBase;
    endpoints.FilePath = c.fileUploadUrl;
    endpoints.GameApi = c.loginBase;
    // Nothing is put between the two parts, so adminBase has to end in a slash.
    endpoints.Statistics = c.adminBase + "api/";
    endpoints.Backweb = c.adminBase;
    endpoints.VerDataURL = c.resourceRoot;
}

// Where to ask for the next configuration: where the current one says, and then where the package does.
std::vector<std::string> Candidates(const Config* current, const ProductionNetworkConfig::Bootstrap& bootstrap) {
    // With A and B in the current configuration and B and C in the package, the result is A, B, C.
    // These are copies, so RefreshRemote can go on through them after a wait even if the current
    // configuration has been replaced.
    std::vector<std::string> urls;
    if (current) urls = current->configUrls;
    if (FieldRules::IsDiscoveryList(bootstrap.configUrls)) {
        for (const std::string& url : bootstrap.configUrls) {
            if (std::ranges::find(urls, url) == urls.end()) urls.push_back(url);
        }
    }
    std::erase_if(urls, [](const std::string& url) {
        try {
            AddressRules::Address(url, "https");
            return false;
        } catch (const InvalidDataException&) {
            return true;
        }
    });
    return urls;
}

// Beside a refusal's own line: what exactly was wrong, when the check that refused said so.
void LogReason(const std::string& prefix, const std::exception& error) {
    if (const std::string reason = ReasonOf(error); !reason.empty()) Log::Warning(prefix + " " + reason);
}

}  // namespace

void ProductionNetworkConfig::Begin(Action<> ready) {
    auto& instance = Slot<State>().instance;
    if (instance) throw InvalidOperationException("网络配置启动重复");
    instance = SceneObject::Create("NewProductionNetworkConfig").AddComponent<ProductionNetworkConfig>();
    instance->StartRoutine(instance->Run(std::move(ready)));
}

bool ProductionNetworkConfig::IsCurrent() {
    const auto& current = Slot<State>().current;
    return current && Now() < current->expiresAt;
}

std::shared_ptr<const Config> ProductionNetworkConfig::Require() {
    if (!IsCurrent()) throw InvalidOperationException("新正式服网络配置缺失或过期");
    return Slot<State>().current;
}

std::string ProductionNetworkConfig::SnapshotJson() {
    const State& state = Slot<State>();
    if (state.current) Require();
    return state.currentJson;
}

// Checks before it changes anything, so a refusal leaves the old object, text and endpoints. The
// same revision with the same text returns early, without publishing or logging again.
void ProductionNetworkConfig::Accept(Config c, std::string json) {
    State& state = Slot<State>();
    state.CheckRevision(c, json);
    if (state.current && state.current->revision == c.revision) return;
    state.current = std::make_shared<const Config>(c);
    state.currentJson = std::move(json);
    PublishEndpoints(c);
    Log::Info(fmt::format("[NewProduction] network revision={} login={}", c.revision, c.loginBase));
}

int64_t ProductionNetworkConfig::Now() { return Time::UtcNow().UnixSeconds(); }

Routine ProductionNetworkConfig::Run(Action<> ready) {
    Loading::SetTitleAndProgress("正在获取正式服配置…", 0);
    LoadTrust();

    for (bool started = false;;) {
        // Also with a valid cache, so that a change of servers reaches the app before it uses the old ones.
        co_await RefreshRemote();
        // Once set, started stays true, so ready is not run twice and no prompt appears if the
        // configuration expires later.
        if (!started && IsCurrent()) {
            started = true;
            HidePrompt();
            // Whatever becomes of the start, the configuration must go on being refreshed.
            Log::Guard(ready);
        } else if (!started) {
            ShowPrompt();
        }

        const double nextRefresh = Time::RealtimeSinceStartup() + RefreshSeconds;
        // Without a press, the next round still comes after 300 seconds, also while the start is
        // waiting.
        co_await WaitUntil([&] { return retryRequested || Time::RealtimeSinceStartup() >= nextRefresh; });
        retryRequested = false;
        if (!started) {
            HidePrompt();
            Loading::SetTitleAndProgress("正在重新获取正式服配置…", 0);
        }
    }
}

void ProductionNetworkConfig::ShowPrompt() {
    Log::Error("[NewProduction] 无有效配置，等待下次读取；不会回落测试服");
    Loading::SetTitleAndProgress("正式服配置暂不可用，请点击重试", 0);
    startupPromptVisible = true;
    const char* text = "暂时无法取得有效的正式服配置。请检查网络后点击重试；不会连接测试服。";
    // Adopt sets this when an envelope passed its checks but could not be saved; checking the
    // network would not help then.
    if (couldNotSave == Files::StorageFault::Unwritable) {
        text = "手机存储无法写入，无法保存正式服配置。请检查应用的存储权限后点击重试；不会连接测试服。";
    } else if (couldNotSave) {
        text = "手机存储空间不足，无法保存正式服配置。请清理空间后点击重试；不会连接测试服。";
    }
    UpdateTip::TipNet(text, [self = Ref(*this)] {
        if (self) self->retryRequested = true;
    });
}

void ProductionNetworkConfig::HidePrompt() {
    // Hides only a tip that ShowPrompt put up, and only once, so a tip shown by other code stays.
    if (std::exchange(startupPromptVisible, false)) UpdateTip::Hide();
}

// A failure here is logged and does not stop Run. Without keys, RefreshRemote ends at once and the
// player sees the prompt; a retry does not read the trust record again.
void ProductionNetworkConfig::LoadTrust() {
    try {
        const auto& record = Slot<TrustSettings>().bootstrap;
        if (!record) throw InvalidOperationException("缺少正式服配置发现入口");
        bootstrap = Bootstrap::Parse(*record);
        if (bootstrap.keys.empty()) throw InvalidOperationException("配置签名公钥尚未接入，禁止手机发行");
        LoadCache();
    } catch (const std::exception& error) {
        Log::Error(fmt::format("[NewProduction] {}", error.what()));
    }
}

// Reads both files, since either may hold the newer revision, and a bad one does not stop the
// other. The highest revision wins even when it has expired: with 5 in force in slot 0 and an
// expired 6 in slot 1, 5 is accepted first and then cleared, and nothing is current until a
// download is adopted.
void ProductionNetworkConfig::LoadCache() {
    State& state = Slot<State>();
    bool conflict = false;
    for (const int slot : {0, 1}) {
        try {
            const std::string json = Verify(ReadCache(slot), bootstrap);
            const Config c = Config::Parse(json);
            // By its own time: one that has expired still bars the revisions below it.
            Validate(c, c.issuedAt);
            // Compared before the skip below, which would pass over an equal revision with another
            // text.
            if (c.revision == highestRevision && json != highestJson) conflict = true;
            if (c.revision <= highestRevision) continue;
            highestRevision = c.revision;
            highestJson = json;
            cacheSlot = slot;
            state.Clear();
            if (FieldRules::IsInForce(c, Now())) Accept(c, json);
        } catch (const std::exception& error) {
            Log::Warning("[NewProduction] 缓存未采用: " + KindOf(error));
            LogReason(fmt::format("[NewProduction] 缓存未采用原因: slot={}", slot), error);
        }
    }
    if (conflict) {
        state.Clear();
        highestJson.clear();  // no text equals this, so only a higher revision will do
        Log::Error("[NewProduction] 签名缓存同版本冲突，必须发布更高版本");
    }
}

Routine ProductionNetworkConfig::RefreshRemote() {
    if (bootstrap.keys.empty()) co_return;
    // The first answer that Adopt takes ends the round, even when it is the revision already
    // current. Later servers are asked only after a failure or a refusal.
    for (const std::string& url : Candidates(Slot<State>().current.get(), bootstrap)) {
        const auto download = std::make_shared<BoundedDownload>();
        auto request = WebRequest::Get(url);
        request.SetTimeout(RequestTimeoutSeconds);
        request.SetRedirectLimit(0);
        request.SetDownloadHandler(download);
        co_await request.Send();

        if (!request.Succeeded() || request.ResponseCode() != 200) {
            Log::Warning(fmt::format("[NewProduction] 配置请求失败 status={} networkError={} httpError={}",
                                     request.ResponseCode(), BoolText(request.IsNetworkError()),
                                     BoolText(request.IsHttpError())));
            // Which server, and which check refused it: the certificate's date, name or root, or the status.
            const auto address = Url::Parse(url);
            Log::Warning(
                fmt::format("[NewProduction] 配置请求失败原因: host={} {}", address ? address->host : "",
                            request.Succeeded() ? fmt::format("HTTP {}", request.ResponseCode()) : request.Error()));
        } else if (Adopt(download->Data())) {
            co_return;
        }
    }
}

// The order of the stages matters: the signature before parsing, the checks before saving, and
// saving before applying. The stage in progress is kept for the log and for couldNotSave.
bool ProductionNetworkConfig::Adopt(ByteView body) {
    const State& state = Slot<State>();
    const char* stage = "signature";
    couldNotSave.reset();
    try {
        const std::string wire = DecodeUtf8Strict(body);
        const std::string json = Verify(wire, bootstrap);

        stage = "payload";
        const Config c = Config::Parse(json);
        Validate(c, Now());
        state.CheckRevision(c, json);
        // Needed beside CheckRevision because the highest cached revision may not be current. With
        // an expired 9 in the cache, 8 is refused although nothing is current.
        if (c.revision < highestRevision || (c.revision == highestRevision && json != highestJson)) {
            throw InvalidDataException("低于已签名缓存的版本",
                                       fmt::format("revision={} cached={}", c.revision, highestRevision));
        }

        stage = "persist";
        if (!state.current || state.current->revision != c.revision) {
            // The file that holds the highest revision is left alone while the new one is written:
            // slot 0 is followed by 1, and 1 or -1 by 0.
            const int slot = cacheSlot == 0 ? 1 : 0;
            WriteCache(slot, wire);
            // Reached only when the write succeeded. If it raises, the next attempt uses the same
            // slot and Accept is not called, so a revision applied here is also on disk to bar a
            // rollback after a restart.
            cacheSlot = slot;
            highestJson = json;
            highestRevision = c.revision;
        }

        stage = "apply";
        Accept(c, json);
        return true;
    } catch (const std::exception& error) {
        if (std::string_view(stage) == "persist") couldNotSave = Files::StorageFaultOf(error);
        Log::Error(fmt::format("[NewProduction] 配置拒绝，保留上次版本: stage={} type={}\n{}", stage, KindOf(error),
                               torvane::Describe(error)));
        LogReason(fmt::format("[NewProduction] 配置拒绝原因: stage={}", stage), error);
        return false;
    }
}

}  // namespace torvane
