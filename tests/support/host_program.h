#pragma once

#include <optional>
#include <string>

#include "tests/support/shell.h"
#include "tests/support/test_tablet.h"

namespace pavo::test {

/// What the panels leave free of the test desktop's screen.
Rect workArea();

/// The real program on the test desktop, where the default test tablet has scanned its code. On a
/// machine that has been set up before it opens no window.
class HostProgram {
public:
    enum class Past { setUp, firstStart };

    /// Stores that past in the desktop's keyring and preferences. `start` comes next.
    explicit HostProgram(Past past = Past::setUp);

    struct TabletKeys {
        PavoTLSCredential current;
        PavoTLSCredential retired;
    };

    /// Gives the default test tablet a key of its own and the one that this replaced, whose day of
    /// grace ends `graceLeft` from now.
    TabletKeys storeRetiredTabletKey(Seconds graceLeft);

    /// Kills the program if it still runs, and starts it.
    void start();

    /// Throws when the program never listens.
    void awaitListening() const;

    /// What the tablet knows of the host, to `pair` it with.
    const PavoPairingPayload& code() const { return code_; }

    BackgroundProcess& process() { return *process_; }

    /// Of every start so far.
    std::string log() const { return readFile(logFile()); }

private:
    std::filesystem::path logFile() const { return folder_.path() / "log"; }

    TemporaryFolder folder_;
    PavoPairingPayload code_;
    std::optional<BackgroundProcess> process_;
};

}  // namespace pavo::test
