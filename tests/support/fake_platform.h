/*
 * Gathers the fakes into one object with two ways in. Code under test gets them as interfaces
 * through `facilities`, while the test reaches the same objects as members, to set them up and to
 * see what was done to them. They keep their state between runs of the program, which is how
 * `FakeHost` can restart it with its stored secrets and preferences.
 */
#pragma once

#include "platform/platform.h"
#include "tests/support/fake_accessibility.h"
#include "tests/support/fake_bonjour.h"
#include "tests/support/fake_compression.h"
#include "tests/support/fake_displays.h"
#include "tests/support/fake_host_name.h"
#include "tests/support/fake_input_sink.h"
#include "tests/support/fake_login_items.h"
#include "tests/support/fake_network.h"
#include "tests/support/fake_network_interfaces.h"
#include "tests/support/fake_permissions.h"
#include "tests/support/fake_pointer.h"
#include "tests/support/fake_power.h"
#include "tests/support/fake_preferences.h"
#include "tests/support/fake_programs.h"
#include "tests/support/fake_screen_capture.h"
#include "tests/support/fake_secret_store.h"
#include "tests/support/fake_sound_capture.h"
#include "tests/support/fake_stream_sockets.h"

namespace pavo::test {

/// A whole machine made of fakes: one monitor, every permission, an empty keyring, nobody near.
struct FakePlatform {
    FakeAccessibility accessibility;
    FakeBonjour bonjour;
    FakeCompression compression;
    FakeDisplays displays;
    FakeHostName hostName;
    FakeInputSink inputSink;
    FakeLoginItems loginItems;
    FakeNetwork network;
    FakeNetworkInterfaces networkInterfaces;
    FakePermissions permissions;
    FakePointer pointer;
    FakePower power;
    FakePreferences preferences;
    FakePrograms programs;
    FakeScreenCapture screenCapture;
    FakeSecretStore secretStore;
    FakeSoundCapture soundCapture;
    FakeStreamSockets streamSockets;
    FakeSystemSettings systemSettings;

    // Call it as often as needed, but keep this object alive and in place while anything built
    // from the result is running.
    Platform facilities() {
        // `Platform` is filled by position, so the order here has to follow its own; a new fake
        // goes where its interface stands there.
        return {accessibility, bonjour,      compression,   displays,          hostName,
                inputSink,     loginItems,   network,       networkInterfaces, permissions,
                pointer,       power,        preferences,   programs,          screenCapture,
                secretStore,   soundCapture, streamSockets, systemSettings};
    }
};

}  // namespace pavo::test
