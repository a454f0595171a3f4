/*
 * Tests of the drop target against a fake host: how the effect follows the keys and the allowed
 * effects, how dropped paths are joined, when the target is registered and revoked, and what
 * entering, dragging over, dropping and leaving answer. The window's handlers record each text
 * handed to acceptDroppedFile, so a test can check what a drop delivered and how often.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/fake_host.h"
#include "window/controls.h"
#include "window/drop_target.h"

namespace {

// Each single effect as an AllowedEffects mask.
constexpr AllowedEffects copy = static_cast<AllowedEffects>(DropEffect::Copy);
constexpr AllowedEffects move = static_cast<AllowedEffects>(DropEffect::Move);
constexpr AllowedEffects link = static_cast<AllowedEffects>(DropEffect::Link);
constexpr AllowedEffects everyEffect = copy | move | link;

// The fields are control, then shift.
constexpr DragKeys noKeys{false, false};
constexpr DragKeys ctrl{true, false};
constexpr DragKeys shift{false, true};
constexpr DragKeys ctrlShift{true, true};

// Static so the handler lambdas, which capture nothing, can record; each case clears it first.
std::vector<std::string>& deliveredDrops() {
    static std::vector<std::string> drops;
    return drops;
}

// The window's drop handlers, with filesDropped only recorded.
HandlerTable recordingHandlers() {
    HandlerTable handlers;
    // Registration follows the window's life: registered when it is prepared, revoked when drop
    // intake closes.
    handlers.prepareWindow = [] { registerDropTarget(windowHandle()); };
    handlers.closeDropIntake = [] { unregisterDropTarget(windowHandle()); };
    handlers.acceptDroppedFile = [](const Text& paths) { deliveredDrops().emplace_back(paths.view()); };
    return handlers;
}

class DropTargetWindow : public testing::Test {
protected:
    // host_ is made fresh when the fixture is constructed, before SetUp opens the window on it.
    void SetUp() override {
        deliveredDrops().clear();
        openWindow(host_, recordingHandlers());
    }

    // A whole drag: enter, then the drop, with the same keys and effects.
    DropAnswer dragAndDrop(const FakeDragData& data, DragKeys keys = noKeys, AllowedEffects allowed = everyEffect) {
        // Dropping without entering first would find no verdict and answer None.
        dragEnter(data, keys, allowed);
        return drop(data, keys, allowed);
    }

    FakeHost& host_ = freshFakeHost();
};

// With no keys the first allowed of copy, move and link wins; control allows only copy, shift only
// move, both together nothing. For example, no keys with move and link allowed gives Move.
TEST(DropTargetEffect, FollowsTheKeysAndTheAllowedEffects) {
    struct Case {
        bool accepted;
        DragKeys keys;
        AllowedEffects allowed;
        DropEffect expected;
    };
    const Case cases[] = {
        {false, noKeys, everyEffect, DropEffect::None},  // the drag offers nothing accepted
        {true, noKeys, everyEffect, DropEffect::Copy},
        {true, noKeys, move | link, DropEffect::Move},
        {true, noKeys, link, DropEffect::Link},
        {true, noKeys, 0, DropEffect::None},
        {true, ctrl, everyEffect, DropEffect::Copy},
        {true, ctrl, move | link, DropEffect::None},
        {true, shift, everyEffect, DropEffect::Move},
        {true, shift, copy | link, DropEffect::None},
        {true, ctrlShift, everyEffect, DropEffect::None},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(dropEffectRule(test.accepted, test.keys, test.allowed), test.expected)
            << "accepted " << test.accepted << ", ctrl " << test.keys.control << ", shift " << test.keys.shift
            << ", allowed " << test.allowed;
    }
}

// One path stays bare; with several, every path, the last included, is followed by CR LF.
TEST(DropTargetPaths, JoinOnePathAloneAndSeveralEachEndedByCrLf) {
    EXPECT_EQ(joinDroppedPaths({}), "");
    EXPECT_EQ(joinDroppedPaths({"/a/one.png"}), "/a/one.png");
    EXPECT_EQ(joinDroppedPaths({"/a/one.png", "/b", "two.gif"}), "/a/one.png\r\n/b\r\ntwo.gif\r\n");
}

TEST_F(DropTargetWindow, RegistersOnceForTheReadyWindowAndRevokesWhenItCloses) {
    ASSERT_EQ(host_.dropRegistrations.size(), 1u);
    EXPECT_TRUE(host_.dropRegistrations[0].registered);
    EXPECT_EQ(host_.dropRegistrations[0].window, FakeHost::window);

    // The window is registered already, so a second registration is refused and records nothing.
    EXPECT_FALSE(registerDropTarget(FakeHost::window));
    EXPECT_EQ(host_.dropRegistrations.size(), 1u);

    // Destroying the window revokes the registration, recorded as a second, unregistered entry.
    raiseWindowDestroying();
    ASSERT_EQ(host_.dropRegistrations.size(), 2u);
    EXPECT_FALSE(host_.dropRegistrations[1].registered);
    EXPECT_EQ(host_.dropRegistrations[1].window, FakeHost::window);

    // Revoking again after the window closed records nothing more.
    unregisterDropTarget(FakeHost::window);
    EXPECT_EQ(host_.dropRegistrations.size(), 2u);
}

// After one refusal the host is not asked again: only one registration is recorded.
TEST(DropTargetRegistration, ARefusedRegistrationIsNotTriedAgain) {
    FakeHost& host = freshFakeHost();
    host.dropRegistrationSucceeds = false;
    EXPECT_FALSE(registerDropTarget(FakeHost::window));
    EXPECT_FALSE(registerDropTarget(FakeHost::window));
    EXPECT_EQ(host.dropRegistrations.size(), 1u);
    unregisterDropTarget(0);
}

// URLs and HTML alone are refused; text on offer is enough, even alongside HTML.
TEST_F(DropTargetWindow, EnteringAcceptsTextAndFileListsOnly) {
    struct Case {
        const char* offer;
        bool text, files, url, html;
        DropEffect expected;
    };
    const Case cases[] = {
        {"text", true, false, false, false, DropEffect::Copy},
        {"files", false, true, false, false, DropEffect::Copy},
        {"url", false, false, true, false, DropEffect::None},
        {"html", false, false, false, true, DropEffect::None},
        {"html with its text", true, false, false, true, DropEffect::Copy},
        {"nothing", false, false, false, false, DropEffect::None},
    };
    for (const Case& test : cases) {
        FakeDragData data;
        data.hasText = test.text;
        data.hasFiles = test.files;
        data.hasUrl = test.url;
        data.hasHtml = test.html;
        EXPECT_EQ(dragEnter(data, noKeys, everyEffect), test.expected) << test.offer;
        // Leaving between cases clears the verdict so each case enters afresh.
        dragLeave();
    }
}

// Dragging over only recomputes the effect from the keys; the acceptance decided on entering
// stands until the drag leaves.
TEST_F(DropTargetWindow, DraggingOverKeepsTheVerdictOfEnteringUntilTheDragLeaves) {
    EXPECT_EQ(dragEnter(FakeDragData::ofFiles({"/x.png"}), noKeys, everyEffect), DropEffect::Copy);
    EXPECT_EQ(dragOver(shift, everyEffect), DropEffect::Move);
    EXPECT_EQ(dragOver(ctrlShift, everyEffect), DropEffect::None);
    EXPECT_EQ(dragOver(ctrl, everyEffect), DropEffect::Copy);
    dragLeave();
    EXPECT_EQ(dragOver(noKeys, everyEffect), DropEffect::None);
}

// An empty list still delivers once, as an empty text.
TEST_F(DropTargetWindow, DeliversTheDroppedPathsOnceAndRefusesTheDrop) {
    struct Case {
        std::vector<std::string> paths;
        std::string delivered;
    };
    const Case cases[] = {
        {{"/pictures/one.png"}, "/pictures/one.png"},
        {{"/p/a.png", "/p/b.gif", "/p"}, "/p/a.png\r\n/p/b.gif\r\n/p\r\n"},
        {{}, ""},
    };
    for (const Case& test : cases) {
        deliveredDrops().clear();
        const DropAnswer answer = dragAndDrop(FakeDragData::ofFiles(test.paths));
        EXPECT_EQ(answer.effect, DropEffect::Copy);
        EXPECT_FALSE(answer.accepted);
        EXPECT_EQ(deliveredDrops(), std::vector<std::string>{test.delivered});
    }
}

// Entering uses no keys; only the keys and effects given at the drop decide, and a drop answered
// None delivers nothing.
TEST_F(DropTargetWindow, TheKeysAtTheDropDecideWhetherAnythingArrives) {
    struct Case {
        DragKeys keys;
        AllowedEffects allowed;
        DropEffect effect;
    };
    const Case cases[] = {
        {ctrl, everyEffect, DropEffect::Copy},
        {shift, everyEffect, DropEffect::Move},
        {shift, copy, DropEffect::None},
        {ctrlShift, everyEffect, DropEffect::None},
        {noKeys, 0, DropEffect::None},
    };
    for (const Case& test : cases) {
        deliveredDrops().clear();
        const FakeDragData data = FakeDragData::ofFiles({"/p/a.png"});
        dragEnter(data, noKeys, everyEffect);
        const DropAnswer answer = drop(data, test.keys, test.allowed);
        EXPECT_EQ(answer.effect, test.effect);
        EXPECT_FALSE(answer.accepted);  // a "move" must never delete the original
        EXPECT_EQ(deliveredDrops().size(), test.effect == DropEffect::None ? 0u : 1u);
    }
}

// Text alone is answered Copy, yet hands nothing to acceptDroppedFile.
TEST_F(DropTargetWindow, PlainTextIsAcceptedAndGoesNowhere) {
    const DropAnswer answer = dragAndDrop(FakeDragData::ofText("some words"));
    EXPECT_EQ(answer.effect, DropEffect::Copy);
    EXPECT_FALSE(answer.accepted);
    EXPECT_TRUE(deliveredDrops().empty());

    // File managers offer their file lists as text too: the files still arrive.
    FakeDragData both = FakeDragData::ofFiles({"/p/a.png"});
    both.hasText = true;
    both.textContent = "/p/a.png";
    dragAndDrop(both);
    EXPECT_EQ(deliveredDrops(), std::vector<std::string>{"/p/a.png"});
}

// Files given at the start make the same event text as a drop of them.
TEST_F(DropTargetWindow, GivenFilesArriveAsADropOfThemWould) {
    // Each given list is delivered first, then dropped, so the two recorded texts can be compared.
    const std::vector<std::vector<std::string>> givens = {
        {"/p/a.png"},
        {"/p/a.png", "/p/b.gif", "/q"},
    };
    for (const std::vector<std::string>& files : givens) {
        deliveredDrops().clear();
        dropGivenFiles(files);
        dragAndDrop(FakeDragData::ofFiles(files));
        ASSERT_EQ(deliveredDrops().size(), 2u);
        EXPECT_EQ(deliveredDrops()[0], deliveredDrops()[1]);
    }
    deliveredDrops().clear();
    // Unlike a drop of an empty list, which delivers an empty text, no given files deliver nothing
    // at all.
    dropGivenFiles({});
    EXPECT_TRUE(deliveredDrops().empty());
}

// Before openWindow nothing is registered, and after the window is destroyed the registration is
// gone, so both answer None and nothing arrives.
TEST(DropTargetUnregistered, TakesNoDragBeforeTheWindowIsReadyOrOnceItCloses) {
    deliveredDrops().clear();
    FakeHost& host = freshFakeHost();
    const FakeDragData data = FakeDragData::ofFiles({"/p/a.png"});
    EXPECT_EQ(dragEnter(data, noKeys, everyEffect), DropEffect::None);

    openWindow(host, recordingHandlers());
    raiseWindowDestroying();
    EXPECT_EQ(dragEnter(data, noKeys, everyEffect), DropEffect::None);
    EXPECT_EQ(drop(data, noKeys, everyEffect).effect, DropEffect::None);
    dropGivenFiles({"/p/a.png"});
    EXPECT_TRUE(deliveredDrops().empty());
}

}  // namespace
