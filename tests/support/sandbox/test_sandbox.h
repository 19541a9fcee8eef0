// A running sandbox for a test. Link with `USES test_sandbox`, and mark the tests THREADED.
#pragma once

#include <utility>

#include "config/production_network_config.h"
#include "sandbox/sandbox.h"
#include "support/engine_test.h"

namespace torvane {

// The keys that all tests of a build share.
std::string TestKeysFolder();

ProductionNetworkConfig::Key TrustedKey(const sandbox::SigningKey& key);

// A sandbox in a temporary folder.
class TestSandbox : private TempFolder, public sandbox::Sandbox {
public:
    TestSandbox() : Sandbox(Path(), TestKeysFolder()) {}

    // Points the running engine at this sandbox, as `Arguments` would. Call it again after `Map` or `AddSite`.
    void Attach() const;

    // Makes a configuration current in the running engine at once, without a request, and publishes it too. Without
    // one given it is the next `Configuration`, issued now.
    void MakeCurrent(sandbox::Transport transport = sandbox::Transport::Pinned);
    void MakeCurrent(const Json& configuration);
};

// Adds a sandbox to a fixture that derives from EngineTest. The engine is attached, also after a restart, and has no
// configuration until the test calls `servers.MakeCurrent()`.
template <class Base>
class WithSandbox : public Base {
protected:
    template <class... Args>
    explicit WithSandbox(Args&&... args) : Base(std::forward<Args>(args)...) {
        servers.Attach();
    }

    template <class... Args>
    void Restart(Args&&... args) {
        Base::Restart(std::forward<Args>(args)...);
        servers.Attach();
    }

    TestSandbox servers;
};

using SandboxTest = WithSandbox<EngineTest>;

}  // namespace torvane
