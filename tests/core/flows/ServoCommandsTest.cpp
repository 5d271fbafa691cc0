// Read, Write and Default against the simulated servo.
#include <gtest/gtest.h>

#include "Rig.h"
#include "core/link/Report.h"

using namespace servoprog;
using namespace servoprog::testing;
using sim::ServoKind;
using Lines = std::vector<std::string>;

namespace {
// A connected rig with the servo announced and the log emptied.
struct Ready : Rig {
    // connect() runs the arrival and the first poll; forget() then empties the logs, so each test
    // sees only its own command.
    explicit Ready(const sim::SimOptions& o = {}) : Rig(o) {
        connect();
        forget();
    }
    // Plugs a servo whose kind follows `a`: 2 gives an M760, 4 an M855, and any other value an
    // M850. b, c and d become the firmware. If `a` is not 2, 3 or 4, the servo is unplugged again.
    // For example, (9, 1, 6, 2) leaves no servo at all.
    void replyIdentity(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
        model().plugServo(a == 2 ? ServoKind::M760 : a == 4 ? ServoKind::M855 : ServoKind::M850);
        model().setFirmware({b, c, d});
        if (a != 2 && a != 3 && a != 4) model().unplugServo();
    }
};
}  // namespace

TEST(ReadCommand, Model850FillsIdentityAndEditor) {
    sim::SimOptions o;
    o.name = "M*1";
    // {30, 6, 20} is day, month and two-digit year; it shows as "2020/6/30".
    o.date = {30, 6, 20};
    Ready rig(o);
    rig.model().parameterBlock()[4] = 77;  // angle
    // The label starts with its prefix only; the read appends the name to it.
    rig.view.setInfoLabel(InfoLabel::StdName, "Servo Name: ");
    rig.controller.readSettings();
    EXPECT_EQ(rig.view.log, Lines{"Success read parameter!"});
    EXPECT_EQ(rig.poll().servoModel, params::ServoModel::Model850);
    // The '*' in the stored name is shown as a space.
    EXPECT_EQ(rig.poll().servoName, "M 1");
    EXPECT_EQ(rig.view.label(InfoLabel::StdFirm), "Firmware: V010602");
    EXPECT_EQ(rig.view.label(InfoLabel::StdName), "Servo Name: M 1");
    EXPECT_EQ(rig.view.label(InfoLabel::StdManuf), "Manufacture: 2020/6/30");
    // Default stays disabled for an 850 made in June 2020.
    EXPECT_FALSE(rig.view.defaultEnabled);
    EXPECT_EQ(rig.editor.position(params::TrackBar::Angle), 77);
    EXPECT_EQ(rig.commands(), (std::vector<std::uint8_t>{link::kCmdIdentify, link::kCmdReadParams, link::kCmdReadParams}));
    // A pause before each of the three chunks and one between identity and block.
    EXPECT_EQ(rig.clock.pauses, (std::vector<unsigned>{25, 25, 25, 25}));
    // The controller's block is still all zeros after the read, while the editor shows the servo's
    // angle.
    EXPECT_EQ(rig.controller.parameterBlock(), (std::array<std::uint8_t, 95>{}));  // Read never stores into it
}

TEST(ReadCommand, Model855DoesNotTestTheVersionAndLeavesNameAndDateLabels) {
    Ready rig;
    rig.replyIdentity(4, 0x0A, 0x05, 0xFF);
    rig.model().parameterBlock()[18] = 200;
    rig.view.defaultEnabled = true;
    rig.controller.readSettings();
    EXPECT_EQ(rig.view.log, Lines{"Success read parameter!"});
    EXPECT_EQ(rig.poll().servoModel, params::ServoModel::Model855);
    // The three firmware bytes are printed as two hex digits each, so 0x0A, 0x05, 0xFF gives
    // V0A05FF.
    EXPECT_EQ(rig.view.label(InfoLabel::StdFirm), "Firmware: V0A05FF");
    EXPECT_EQ(rig.view.label(InfoLabel::CompactName), "Servo Name: ");
    // Preset to true above; the 855 read switches it off.
    EXPECT_FALSE(rig.view.defaultEnabled);
    EXPECT_EQ(rig.editor.position(params::TrackBar::CompactPower), 200);
}

TEST(ReadCommand, Model760IsReadButNotShown) {
    Ready rig;
    rig.replyIdentity(2, 0x01, 0x06, 0x00);
    const int angle = rig.editor.position(params::TrackBar::Angle);
    rig.controller.readSettings();
    // A 760 is read (two block requests) but logs nothing and moves no control.
    EXPECT_TRUE(rig.view.log.empty());
    EXPECT_EQ(rig.poll().servoModel, params::ServoModel::Model760);
    EXPECT_EQ(rig.view.label(InfoLabel::StdFirm), "Firmware: V010600");
    EXPECT_EQ(rig.countOf(link::kCmdReadParams), 2u);
    EXPECT_EQ(rig.editor.position(params::TrackBar::Angle), angle);
}

TEST(ReadCommand, IdentityStatus2IsAcceptedUnlikeThePoll) {
    Ready rig;
    // Status 2 on the identity reply still lets the read succeed.
    rig.adapter().replyStatusFor(link::kCmdIdentify, 2);
    rig.controller.readSettings();
    EXPECT_EQ(rig.view.log, Lines{"Success read parameter!"});
}

TEST(ReadCommand, FailureRows) {
    struct Case {
        const char* what;
        std::function<void(Ready&)> arrange;
        Lines log;
        params::ServoModel model;
        bool labelsReset;
    };
    const Case cases[] = {
        {"not ready", [](Ready& r) { r.devices.unplugAdapter(); r.devices.pump(); r.view.log.clear(); },
         {"Error 01:Please check connect of module!"}, params::ServoModel::Model850, true},
        {"unrecognised", [](Ready& r) { r.replyIdentity(3, 1, 5, 2); },
         {"Error 02:Please check connect of module!"}, params::ServoModel::None, true},
        {"identity fails", [](Ready& r) { r.adapter().replyStatusFor(link::kCmdIdentify, 0); },
         {"Error 02:Please check connect of module!"}, params::ServoModel::None, true},
        {"block fails", [](Ready& r) { r.adapter().replyErrorFor(link::kCmdReadParams, 3); },
         {"Error 03:Can't read parameter!"}, params::ServoModel::Model850, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Ready rig;
        c.arrange(rig);
        rig.controller.readSettings();
        EXPECT_EQ(rig.view.log, c.log);
        EXPECT_EQ(rig.poll().servoModel, c.model);
        // The failures up to identity reset the name, firmware and date labels to their prefixes;
        // a failed block read keeps the firmware label from the identity that succeeded.
        if (c.labelsReset) {
            EXPECT_EQ(rig.view.label(InfoLabel::StdName), "Servo Name: ");
            EXPECT_EQ(rig.view.label(InfoLabel::CompactFirm), "Firmware: ");
            EXPECT_EQ(rig.view.label(InfoLabel::CompactManuf), "Manufacture: ");
        } else {
            EXPECT_EQ(rig.view.label(InfoLabel::StdFirm), "Firmware: V010602");
        }
    }
    Ready rig;  // an unrecognised reply also forgets the name
    // With 9, replyIdentity unplugs the servo again.
    rig.replyIdentity(9, 1, 6, 2);
    rig.controller.readSettings();
    EXPECT_EQ(rig.poll().servoName, "");
}

TEST(WriteCommand, LaysTheEditorOverTheServosOwnBlock) {
    Ready rig;
    auto& servo = rig.model().parameterBlock();
    // The byte at index 90 must survive the write, because the editor is laid over the servo's
    // block rather than replacing it.
    servo[90] = 0x5C;  // a byte no control governs
    rig.editor.setPosition(params::TrackBar::Angle, 99);
    rig.controller.writeSettings();
    EXPECT_EQ(rig.view.log, Lines{"Success write parameter!"});
    // The angle control writes both byte 4 and byte 5.
    EXPECT_EQ(servo[4], 99);
    EXPECT_EQ(servo[5], 99);
    EXPECT_EQ(servo[90], 0x5C);
    // After the write, the controller's block matches what the servo now holds.
    EXPECT_EQ(rig.controller.parameterBlock(), servo);
}

TEST(WriteCommand, Model760WritesTheBlockBackUnchanged) {
    Ready rig;
    rig.replyIdentity(2, 1, 6, 0);
    rig.controller.readSettings();
    const auto before = rig.model().parameterBlock();
    // This change must not reach a 760: its block goes back exactly as it was read.
    rig.editor.setPosition(params::TrackBar::Angle, 3);
    rig.controller.writeSettings();
    EXPECT_EQ(rig.view.log.back(), "Success write parameter!");
    EXPECT_EQ(rig.model().parameterBlock(), before);
    EXPECT_EQ(rig.countOf(link::kCmdWriteParams), 2u);
}

TEST(WriteCommand, FailureRows) {
    struct Case {
        const char* what;
        std::function<void(Ready&)> arrange;
        const char* line;
        bool wrote;
    };
    const Case cases[] = {
        {"model 0", [](Ready& r) { r.replyIdentity(3, 1, 5, 2); r.tick(); }, "Error 05:Please check connect or module", false},
        {"not ready", [](Ready& r) { r.devices.unplugAdapter(); r.devices.pump(); }, "Error 05:Please check connect or module", false},
        {"pre-read fails", [](Ready& r) { r.adapter().replyStatusFor(link::kCmdReadParams, 0); }, "Error 04:Can't read parameter!", false},
        {"second chunk fails", [](Ready& r) { r.adapter().faultAt(r.adapter().exchangeCount() + 4, sim::FaultKind::FailRead); },
         "Error 06:Can't write parameter!", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Ready rig;
        // Captured before arrange, so rows that never wrote can show the controller's block
        // untouched.
        const auto blockBefore = rig.controller.parameterBlock();
        c.arrange(rig);
        rig.view.log.clear();
        rig.controller.writeSettings();
        EXPECT_EQ(rig.view.log, Lines{c.line});
        // Only the last row gets as far as sending a write request.
        EXPECT_EQ(rig.countOf(link::kCmdWriteParams) > 0, c.wrote);
        if (!c.wrote) {
            EXPECT_EQ(rig.controller.parameterBlock(), blockBefore);
        }
    }
}

TEST(DefaultCommand, Outcomes) {
    Ready ok;
    ok.controller.restoreDefaults();
    EXPECT_EQ(ok.view.log, Lines{"Success to default!"});
    EXPECT_EQ(ok.model().defaultsRestored(), 1u);

    Ready refused;
    // Status 0 on the defaults command counts as a refusal.
    refused.adapter().replyStatusFor(link::kCmdDefaults, 0);
    refused.controller.restoreDefaults();
    EXPECT_EQ(refused.view.log, Lines{"Error! Can't set default!"});

    Ready wrongAnswer;  // answered, but not with 0xAA
    // The next exchange answers with 0x55; only an answer of 0xAA counts as success.
    wrongAnswer.adapter().replyPayloadAt(wrongAnswer.adapter().exchangeCount() + 1, {0x55});
    wrongAnswer.controller.restoreDefaults();
    EXPECT_EQ(wrongAnswer.view.log, Lines{"Error! Can't set default!"});

    Ready notReady;
    notReady.devices.unplugAdapter();
    notReady.devices.pump();
    // Cleared after the unplug, so the empty log shows that restoreDefaults itself logs nothing
    // when the adapter is not ready.
    notReady.forget();
    notReady.controller.restoreDefaults();
    EXPECT_TRUE(notReady.view.log.empty());
}
