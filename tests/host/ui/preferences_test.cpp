/*
 * Exercises the preferences that fold out of the popover: the switches, dialling a typed address,
 * removing paired tablets and the factory reset, along with the legibility of the placeholder and
 * the scrolling to a status line. The fixture has launched the host and unfolded the section
 * before a test body runs, so what a test sets on the fake machine meets a running host. Actions
 * that destroy something are followed through their confirmation, with the state compared before
 * and after it.
 */
#include <algorithm>
#include <cmath>

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "tests/host/ui/interface_test.h"

namespace pavo::test {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::Field;
using testing::Not;

class PopoverPreferences : public InterfaceTest {
protected:
    void SetUp() override {
        launch();
        click(popover(), "Preferences & Advanced");
    }

    // Takes the first line edit in the popover and dereferences it unchecked. Another line edit
    // placed ahead of it would be returned in its stead.
    QLineEdit& addressField() { return *popover().findChild<QLineEdit*>(); }
};

TEST_F(PopoverPreferences, EachSwitchFlipsItsOwnSetting) {
    // Pointers to members tie each title to its field, so one loop can both work out the expected
    // state and read the setting back.
    const std::pair<const char*, bool HostState::*> switches[] = {
        {"Launch at Login", &HostState::launchAtLogin},
        {"Auto-Connect to Tablet", &HostState::autoConnectEnabled},
        {"Auto-Trust USB Connections", &HostState::autoTrustUSB},
        {"Keep Display Active (Headless)", &HostState::keepHeadlessDisplayActive},
        {"Auto-Approve Headless USB", &HostState::autoApproveHeadless},
    };
    for (const auto& [title, setting] : switches) {
        // Copies the whole state before the click and flips one field. Comparing everything
        // afterwards also catches a switch that changes a second setting on the side.
        HostState expected = state();
        expected.*setting = !(expected.*setting);
        click(popover(), title);
        EXPECT_EQ(state(), expected) << title;
        EXPECT_EQ(control(popover(), title).isChecked(), expected.*setting) << title;
    }
}

TEST_F(PopoverPreferences, DialsTheTypedAddressTrimmedAtAPortThatCanBeRead) {
    // Blanks alone count as no address, so there is nothing to connect to.
    QTest::keyClicks(&addressField(), "  ");
    EXPECT_FALSE(control(popover(), "Connect").isEnabled());
    addressField().clear();
    QTest::keyClicks(&addressField(), " 10.8.0.2  ");
    // The setting keeps the text as typed, blanks included; trimming happens on the way to the
    // dial. Trimming the stored text would disturb a user who is still typing.
    EXPECT_EQ(settings.vpnHost(), " 10.8.0.2  ");

    click(popover(), "Connect");
    // Of these five only "+4000" leads to a dial. With the press before the loop, made at the
    // default port 9339, that makes two dials for six presses.
    for (const char* port : {"70000", "abc", "-1", "", "+4000"}) {
        settings.setVpnPort(port);
        click(popover(), "Connect");
    }
    ASSERT_EQ(machine.network.dials.size(), 2);
    EXPECT_EQ(machine.network.dials[0]->endpoint, Endpoint("10.8.0.2", 9339));
    EXPECT_EQ(machine.network.dials[1]->endpoint, Endpoint("10.8.0.2", 4000));
    EXPECT_EQ(state().transportType, PavoTransportType::vpn);
}

/// As the guidelines for the web reckon it, of `ink` laid over `ground`: from 1 to 21.
double contrast(QColor ink, QColor ground) {
    // Relative luminance: the sRGB curve is undone for each channel before the weights are
    // applied. The weights add up to 1, so white gives 1 and black 0.
    const auto luminance = [](QColor colour) {
        const auto linear = [](double level) {
            return level <= 0.04045 ? level / 12.92 : std::pow((level + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
               0.0722 * linear(colour.blueF());
    };
    // A translucent ink is first mixed with its ground, since that is the colour the eye gets.
    // Black at an opacity of 0.5 on white counts as mid grey, not as black.
    const double opacity = ink.alphaF();
    const QColor laid = QColor::fromRgbF(ink.redF() * opacity + ground.redF() * (1 - opacity),
                                         ink.greenF() * opacity + ground.greenF() * (1 - opacity),
                                         ink.blueF() * opacity + ground.blueF() * (1 - opacity));
    // The order of the two colours does not matter. White on black gives 1.05 / 0.05 = 21, equal
    // colours give 1. The inner braces select the overload of minmax that returns values; two bare
    // temporaries would leave dangling references.
    const auto [darker, lighter] = std::minmax({luminance(laid), luminance(ground)});
    return (lighter + 0.05) / (darker + 0.05);
}

TEST_F(PopoverPreferences, ThePlaceholderCanBeReadOnADarkGroundAndOnALightOne) {
    // A theme's palette that names no colour for placeholders, as many do.
    QPalette dark = QApplication::palette();
    for (const auto& [role, colour] : {std::pair{QPalette::Window, QColor(0x32, 0x32, 0x32)},
                                       {QPalette::WindowText, Qt::white},
                                       {QPalette::Base, QColor(0x1e, 0x1e, 0x1e)},
                                       {QPalette::Text, Qt::white},
                                       {QPalette::Button, QColor(0x3c, 0x3c, 0x3c)},
                                       {QPalette::ButtonText, Qt::white}}) {
        dark.setColor(role, colour);
    }
    // The list copies the application's palette before the loop replaces it, so the second round
    // tests the original and also puts it back for the tests that follow.
    for (const QPalette& palette : {dark, QApplication::palette()}) {
        QApplication::setPalette(palette);
        settle();
        const QColor placeholder = addressField().palette().color(QPalette::PlaceholderText);
        EXPECT_GT(contrast(placeholder, palette.color(QPalette::Base)), 4.5)
            << placeholder.name().toStdString();
    }
}

TEST_F(PopoverPreferences, ArrangeDisplaysBringsWhatServesInsteadIntoView) {
    const std::string advice = "Install arandr.";
    machine.systemSettings.advice = advice;
    auto* column = popover().findChild<QScrollArea*>();
    QScrollBar& bar = *column->verticalScrollBar();
    // The second press yields the same advice as the first. The text does not change then, but the
    // line still has to be scrolled into view again.
    for (const char* press : {"first", "again"}) {
        // Scrolls to the end first, so that the line at the start of the column is out of sight
        // and has to be brought back.
        bar.setValue(bar.maximum());
        ASSERT_GT(bar.value(), 0) << "the column is too short to hide its start";

        click(popover(), "Arrange Displays…");
        const auto labels = popover().findChildren<QLabel*>();
        const auto status =
            std::ranges::find(labels, QString::fromStdString(advice), &QLabel::text);
        ASSERT_NE(status, labels.end());
        EXPECT_TRUE(settleUntil([&] {
            const QWidget& line = **status;
            // In the viewport's coordinates, where the whole line has to fit; a line that is half
            // scrolled in does not pass.
            const QRect shown(line.mapTo(column->viewport(), QPoint()), line.size());
            return column->viewport()->rect().contains(shown);
        })) << press;
    }
}

TEST_F(PopoverPreferences, RemovesAPairedTabletOnlyAtTheSecondPress) {
    EXPECT_THAT(&popover(), Shows("No paired iPads yet."));
    connect(helloOf("A"));
    EXPECT_THAT(&popover(), Not(Shows("Connect by IP")));
    // Pairing outlasts the connection, so after the second tablet there are two entries, A at
    // index 0 and B at index 1.
    controller->disconnect();
    connect(helloOf("B"));

    click(popover(), "Remove", 0);
    click(popover(), "Remove", 1);  // Moves the question from A to B.
    EXPECT_EQ(state().pairedDevices.size(), 2);
    click(popover(), "Cancel");
    EXPECT_THAT(&popover(), Not(Shows("Cancel")));

    // The first press only asks, the second at the same index confirms. A has to survive, which
    // shows that the question belongs to the row it was asked in.
    click(popover(), "Remove", 1);
    click(popover(), "Remove", 1);
    EXPECT_THAT(state().pairedDevices, ElementsAre(Field(&PairedDevice::name, "A")));
    EXPECT_THAT(&popover(), AllOf(Shows("A"), Not(Shows("B"))));
}

TEST_F(PopoverPreferences, AFactoryResetIsConfirmedFirstAndAnnouncedAfterwards) {
    addressField().setText("10.8.0.2");
    control(popover(), "Reset…").setFocus();
    click(popover(), "Reset…");
    // The button that had the focus gives way to the question. The focus moves to the harmless
    // answer, so that a further key press does not erase anything.
    EXPECT_EQ(popover().focusWidget(), &control(popover(), "Cancel"));
    click(popover(), "Cancel");
    EXPECT_EQ(addressField().text(), "10.8.0.2");

    click(popover(), "Reset…");
    click(popover(), "Confirm Reset");
    EXPECT_EQ(addressField().text(), "");
    // The notice stands for 3500 ms and takes the button's place meanwhile. One millisecond before
    // the end it is still there, one later the button is back.
    wait(3499ms);
    EXPECT_THAT(&popover(), AllOf(Shows("Factory defaults restored."), Not(Shows("Reset…"))));
    wait(1ms);
    EXPECT_THAT(&popover(), AllOf(Not(Shows("Factory defaults restored.")), Shows("Reset…")));
}

TEST_F(PopoverPreferences, AFactoryResetThatFailedIsNotAnnouncedAsDone) {
    // Set after the launch, so that the host starts normally and only the writes of the reset
    // fail. The button returns without the delay of the notice, ready for another try.
    machine.secretStore.writeOutage = SecretStore::Failure::Status::locked;
    click(popover(), "Reset…");
    click(popover(), "Confirm Reset");
    EXPECT_THAT(&popover(), AllOf(Not(Shows("Factory defaults restored.")), Shows("Reset…"),
                                  Shows(testing::StartsWith("Could not erase"))));
}

}  // namespace
}  // namespace pavo::test
