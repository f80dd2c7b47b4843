// The skeletal runtime without a window: the format, skins, timelines (the attachment override
// included), tracks and their callbacks, and the components.
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/Skeleton.h"
#include "engine/anim/SkeletonComponents.h"
#include "engine/anim/SkeletonData.h"
#include "engine/assets/Asset.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/TemplateInstantiate.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "platform/dispatch/MainThreadDispatcher.h"

#include "bundler/Bundler.h"

namespace {

using engine::Skeleton;
using engine::SkeletonData;

// A file that can't be opened gives an empty string and no error here, so the failure surfaces
// where the caller checks the result of parsing it.
std::string ReadContent(const std::string& path) {
    std::ifstream in(std::string(CLIENT_CONTENT_DIR) + "/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each call parses the file again, so a test may add attachments to the data it gets without
// changing what another test sees. The check is an EXPECT because an ASSERT can't return from a
// function with a result; on failure the null pointer goes on to the caller.
std::shared_ptr<SkeletonData> Character() {
    std::string error;
    auto data = engine::ParseSkeletonData(ReadContent("Skeletons/character.json"), &error);
    EXPECT_TRUE(data) << error;
    return data;
}

// Four bytes per pixel, all 255, give an opaque white picture; 64 x 32 pixels take 8192 bytes. The
// tests use it for its size, which a region made from the material turns into width and height.
std::shared_ptr<const engine::Material> WeaponMaterial(int width, int height) {
    auto sprite = std::make_shared<engine::Sprite>("sword", width, height,
                                                   std::vector<std::uint8_t>(width * height * 4, 255));
    return std::make_shared<engine::Material>("sword", "Sprites/Default", std::vector<float>{1, 1, 1, 1},
                                              nlohmann::json::object(), sprite);
}

// These names, counts and the duration mirror character.json, and later tests lean on them: the
// six quads, the bomb slot and the 0.6 s attack. A change to that file has to be carried through
// here and there.
TEST(SkeletonData, ThePlaceholderSkeletonsParse) {
    auto character = Character();
    ASSERT_TRUE(character);
    EXPECT_EQ(character->bones.size(), 8u);
    // FindSlot on the data gives an index, not a slot; the same index addresses Slots() of a
    // skeleton and the entries of a skin.
    EXPECT_EQ(character->FindSlot("bomb"), 5);
    for (const char* clip : {"idle", "run", "jump", "fall", "attack"})
        EXPECT_NE(character->FindAnimation(clip), nullptr) << clip;
    EXPECT_NE(character->FindSkin("red"), nullptr);
    EXPECT_EQ(character->skins.front()->Name(), "default");
    EXPECT_FLOAT_EQ(character->FindAnimation("attack")->duration, 0.6f);

    std::string error;
    auto flare = engine::ParseSkeletonData(ReadContent("Skeletons/flare.json"), &error);
    ASSERT_TRUE(flare) << error;
    EXPECT_NE(flare->FindAnimation("idle"), nullptr);
}

// Each entry pairs a skeleton that can't be accepted with a fragment of the message expected for
// it. Except for the first two, the cases carry a valid format line, so that the parser gets as
// far as the rule being tested.
TEST(SkeletonData, MalformedDataIsRefusedWithAReason) {
    struct Case {
        const char* json;
        // Only a part of the message, looked up with find, so the wording around it may change
        // freely.
        const char* reason;
    };
    const Case cases[] = {
        {"not json", "not a JSON object"},
        {R"({"bones": [{"name": "root"}]})", "format"},
        {R"({"format": "skeleton/1"})", "at least the root"},
        {R"({"format": "skeleton/1", "bones": [{"name": "root"}, {"name": "a", "parent": "b"}, {"name": "b", "parent": "root"}]})",
         "parent must come before"},
        {R"({"format": "skeleton/1", "bones": [{"name": "root"}, {"name": "x"}]})", "only the first bone"},
        {R"({"format": "skeleton/1", "bones": [{"name": "root", "x": "far"}]})", "must be a number"},
        {R"({"format": "skeleton/1", "bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "hand"}]})",
         "no such bone"},
        {R"({"format": "skeleton/1", "bones": [{"name": "root"}], "skins": {"default": {"s": {}}}})",
         "no slot"},
        {R"({"format": "skeleton/1", "bones": [{"name": "root"}],
             "animations": {"a": {"bones": {"root": {"rotate": [[1, 0], [0.5, 1]]}}}}})",
         "go back"},
        {R"({"format": "skeleton/1", "bones": [{"name": "root"}],
             "animations": {"a": {"bones": {"root": {"spin": [[0, 1]]}}}}})",
         "unknown timeline"},
        {R"({"format": "skeleton/1", "bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
             "animations": {"a": {"attachments": {"s": [[-1, "x"]]}}}})",
         "negative"},
    };
    for (const Case& c : cases) {
        std::string error;
        // The document is streamed into the failure text because the loop would otherwise not tell
        // which case went wrong.
        EXPECT_FALSE(engine::ParseSkeletonData(c.json, &error)) << c.json;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << " gave " << error;
    }
}

TEST(Skeleton, SkinsFallBackToTheDefaultSkinAndBonesComposeWithFlip) {
    Skeleton skeleton(Character());
    // A reference into the skeleton's own slot, so the checks below see each change of skin
    // without looking the slot up again.
    const engine::Slot& body = *skeleton.FindSlot("body");
    EXPECT_FLOAT_EQ(body.attachment->color.r, 0.85f);
    EXPECT_TRUE(skeleton.SetSkin("red"));
    EXPECT_FLOAT_EQ(body.attachment->color.g, 0.2f);            // from "red"
    EXPECT_NE(skeleton.FindSlot("bomb")->attachment, nullptr);  // from "default"
    // An unknown skin returns false and leaves "red" in place, as the next line confirms.
    EXPECT_FALSE(skeleton.SetSkin("green"));
    EXPECT_EQ(skeleton.CurrentSkin()->Name(), "red");

    // The hand: hips 0.45 + body 0.2 + arm (0.12, 0.15) turned -80 degrees, then 0.3 along it.
    skeleton.UpdateWorldTransform();
    // With cos(-80°) = 0.174 and sin(-80°) = -0.985 the hand lands at x = 0.12 + 0.052 = 0.172 and
    // y = 0.8 - 0.295 = 0.505.
    const engine::Bone& hand = *skeleton.FindBone("hand");
    const float r = -80.0f * 3.14159265f / 180.0f;
    EXPECT_NEAR(hand.worldX, 0.12f + 0.3f * std::cos(r), 1e-5f);
    EXPECT_NEAR(hand.worldY, 0.8f + 0.3f * std::sin(r), 1e-5f);
    // The flip mirrors world x and leaves y alone: 0.172 becomes -0.172 while y stays 0.505. World
    // positions are read only after another UpdateWorldTransform, which recomputes them from the
    // bones' local values.
    skeleton.SetFlipX(true);
    skeleton.UpdateWorldTransform();
    EXPECT_NEAR(hand.worldX, -(0.12f + 0.3f * std::cos(r)), 1e-5f);
    EXPECT_NEAR(hand.worldY, 0.8f + 0.3f * std::sin(r), 1e-5f);
}

// An override replaces the name that a keyed frame would show, but not the decision whether the
// slot shows anything: a key that names nothing still empties the slot. The test walks through the
// attack clip, then compares the three states of the override: a name, an empty name and unset.
TEST(Skeleton, AKeyedAttachmentFrameShowsTheSwappedAttachment) {
    auto data = Character();
    Skeleton skeleton(data);
    const int bombSlot = data->FindSlot("bomb");
    // A region built at run time from a material, added to the default skin: 64 x 32 pixels at 0.01.
    auto sword = engine::RegionAttachment::FromMaterial("sword", WeaponMaterial(64, 32), 0.01f);
    ASSERT_TRUE(sword);
    // Pixels times units per pixel: 64 x 0.01 = 0.64 wide and 32 x 0.01 = 0.32 high.
    EXPECT_FLOAT_EQ(sword->width, 0.64f);
    EXPECT_FLOAT_EQ(sword->height, 0.32f);
    EXPECT_EQ(sword->imageName, "sword");
    data->DefaultSkin()->SetAttachment(bombSlot, "sword", sword);
    engine::Slot& bomb = skeleton.Slots()[bombSlot];
    // Only a name is stored here; the slot changes when a clip is next applied, and the name is
    // then found in the default skin, where the region was just added.
    bomb.attachmentOverride = "sword";

    const auto& attack = *data->FindAnimation("attack");
    struct Case {
        float time;
        const char* shown;  // nullptr: nothing
    };
    // The times straddle the gap in which the clip empties the slot. At 0.35 s it is already empty
    // and at 0.5 s it is filled again, so both changes hold from the tested time itself, not just
    // after it.
    const Case cases[] = {
        {0.0f, "sword"}, {0.2f, "sword"}, {0.35f, nullptr}, {0.45f, nullptr}, {0.5f, "sword"}};
    for (const Case& c : cases) {
        engine::ApplyClip(attack, skeleton, c.time, false);
        if (c.shown) {
            // This must be an ASSERT, since the next line reads through the pointer.
            ASSERT_NE(bomb.attachment, nullptr) << c.time;
            EXPECT_EQ(bomb.attachment->name, c.shown) << c.time;
        } else {
            EXPECT_EQ(bomb.attachment, nullptr) << c.time;
        }
    }
    // The setup pose keeps the slot's own attachment; an empty override shows nothing on keyed frames.
    engine::ResetClip(attack, skeleton);
    EXPECT_EQ(bomb.attachment->name, "bomb");
    // An empty override is still an override: it hides the attachment that the key at 0.1 s would
    // show. Only reset(), below, gives the slot back to the clip's own name.
    bomb.attachmentOverride = "";
    engine::ApplyClip(attack, skeleton, 0.1f, false);
    EXPECT_EQ(bomb.attachment, nullptr);
    bomb.attachmentOverride.reset();
    engine::ApplyClip(attack, skeleton, 0.1f, false);
    EXPECT_EQ(bomb.attachment->name, "bomb");

    // Every skeleton of the same data finds the run-time attachment.
    Skeleton other(data);
    // The same object, not an equal one: attachments belong to the shared data's skin, so one
    // added for a single figure can be found by the others too.
    EXPECT_EQ(other.GetAttachment(bombSlot, "sword"), sword);
    // Without a material there is no picture to take a size from, and the result is null.
    EXPECT_EQ(engine::RegionAttachment::FromMaterial("x", nullptr, 0.01f), nullptr);
}

// Keyed values are offsets from the setup pose, not absolute ones, so each expectation is written
// as the setup value plus the offset. The clips are applied one after another to one skeleton.
TEST(Skeleton, BoneTimelinesInterpolateFromTheSetupPose) {
    auto data = Character();
    Skeleton skeleton(data);
    const auto& attack = *data->FindAnimation("attack");
    engine::ApplyClip(attack, skeleton, 0.1f, false);  // halfway to 170
    // Half of the 170 degree offset is 85, which turns the arm from -80 to 5 degrees.
    EXPECT_NEAR(skeleton.FindBone("arm")->rotation, -80.0f + 85.0f, 1e-4f);
    engine::ApplyClip(attack, skeleton, 5.0f, false);  // held at the end
    // At 5 s the clip, 0.6 s long and not looping, stays on its last frame, where the arm's offset
    // is back to zero.
    EXPECT_NEAR(skeleton.FindBone("arm")->rotation, -80.0f, 1e-4f);
    const auto& run = *data->FindAnimation("run");
    engine::ApplyClip(run, skeleton, 0.625f, true);  // wraps to 0.125
    // 0.625 - 0.5 = 0.125 s into the looped run, where the hips are 0.04 above their setup height
    // of 0.45.
    EXPECT_NEAR(skeleton.FindBone("hips")->y, 0.45f + 0.04f, 1e-5f);
    engine::ApplyClip(*data->FindAnimation("jump"), skeleton, 0.05f, false);
    EXPECT_NEAR(skeleton.FindBone("body")->scaleX, 0.975f, 1e-5f);
    // Resetting with the run clip takes its offset off the hips again, although the jump was
    // applied in between.
    engine::ResetClip(run, skeleton);
    EXPECT_FLOAT_EQ(skeleton.FindBone("hips")->y, 0.45f);
}

// A shared journal records the order of the callbacks, which is what the test is about. The
// playing entry has its own callbacks, and the state has one more that hears completions on its
// behalf. The journal is cleared between stages so that each comparison covers one stage.
TEST(AnimationState, TracksCallStartCompleteInterruptAndEnd) {
    auto data = Character();
    Skeleton skeleton(data);
    engine::AnimationState state(data);
    std::vector<std::string> journal;
    // Makes a callback that writes its label and the entry's animation. The inner lambda holds the
    // label by value because it is called long after note has returned, and the journal by
    // reference so that all callbacks write to the same list.
    const auto note = [&journal](const char* what) {
        return [&journal, what](engine::TrackEntry& e) {
            journal.push_back(std::string(what) + " " + e.AnimationName());
        };
    };
    state.onComplete = note("state-complete");

    auto idle = state.SetAnimation(0, "idle", true, &skeleton);
    ASSERT_TRUE(idle);
    idle->onStart = note("start");  // set after SetAnimation: still heard
    idle->onComplete = note("complete");
    idle->onInterrupt = note("interrupt");
    idle->onEnd = note("end");
    state.Update(0.1f);
    // Track time goes 0.1, 1.3, 3.7 s. A completion is reported for each wrap, so the one long
    // step below gives two, and each time the entry's own callback comes before the state's.
    state.Update(1.2f);  // wraps once
    state.Update(2.4f);  // wraps twice
    EXPECT_EQ(journal,
              (std::vector<std::string>{"start idle", "complete idle", "state-complete idle", "complete idle",
                                        "state-complete idle", "complete idle", "state-complete idle"}));

    // Attack once, then idle when it completes (a callback that sets an animation).
    journal.clear();
    auto attack = state.SetAnimation(0, "attack", false, &skeleton);
    // The callback replaces the entry that is calling it. The new idle entry gets no callbacks of
    // its own, so it leaves no line in the journal.
    attack->onComplete = [&](engine::TrackEntry&) { state.SetAnimation(0, "idle", true, &skeleton); };
    attack->onEnd = note("end");
    // Replacing a playing entry reports its interruption and its end within SetAnimation itself;
    // no Update has run since.
    EXPECT_EQ(journal, (std::vector<std::string>{"interrupt idle", "end idle"}));
    journal.clear();
    state.Update(0.5f);
    // 0.5 s is short of the attack's 0.6 s; the next step brings it to 0.7 s and completes it.
    EXPECT_EQ(state.GetCurrent(0), attack);
    state.Update(0.2f);
    // The entry's own completion callback has already set idle by the time the state's is called,
    // yet the attack's end is noted last: an end caused from inside a callback waits until the
    // completion has been reported.
    EXPECT_EQ(journal, (std::vector<std::string>{"state-complete attack", "end attack"}));
    EXPECT_EQ(state.GetCurrent(0)->AnimationName(), "idle");

    // A second track, cleared; unknown names and tracks are refused.
    auto flare = state.SetAnimation(1, "run", true);
    // Only the end is recorded for this entry, so the journal says nothing about other callbacks
    // on clearing.
    flare->onEnd = note("end");
    journal.clear();
    state.ClearTrack(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"end run"}));
    EXPECT_EQ(state.GetCurrent(1), nullptr);
    // Catches the log from here on. Each refused call returns null and writes one warning, which
    // makes two.
    engine::LogCapture capture;
    EXPECT_EQ(state.SetAnimation(0, "dance", true), nullptr);
    EXPECT_EQ(state.SetAnimation(99, "idle", true), nullptr);
    EXPECT_EQ(capture.Count(engine::LogLevel::Warning), 2u);
}

// The engine is given a pointer to the dispatcher, so the dispatcher has to be declared first:
// members are built in order and destroyed in reverse.
class SkeletonComponentTest : public ::testing::Test {
public:
    platform::MainThreadDispatcher m_Dispatcher;
    engine::Engine m_Engine{&m_Dispatcher};
    void Tick(float seconds = 0.1f) { m_Engine.Tick(seconds); }
};

TEST_F(SkeletonComponentTest, ASkeletonAnimationPlaysAndGivesQuadsWhereItsObjectIs) {
    engine::GameObject* o = engine::GameObject::Create("hero");
    o->GetTransform().SetPosition({10.0f, 5.0f, 0.0f});
    auto* figure = o->AddComponent<engine::SkeletonAnimation>();
    // A component without data has no skeleton to play. The skin name below is set before the data
    // because the skeleton built from that data starts in it.
    EXPECT_FALSE(figure->IsValid());
    figure->SetInitialSkinName("blue");
    figure->SetSkeletonData(Character());
    ASSERT_TRUE(figure->IsValid());
    EXPECT_EQ(figure->GetSkeleton()->CurrentSkin()->Name(), "blue");
    auto entry = figure->SetAnimation(0, "attack", false);
    ASSERT_TRUE(entry);
    Tick();  // Start, then 0.1 s of the attack
    Tick();
    EXPECT_NEAR(entry->TrackTime(), 0.2f, 1e-6f);
    // At 0.2 s the attack reaches its full 170 degree offset, and the arm stands at 90 degrees.
    EXPECT_NEAR(figure->GetSkeleton()->FindBone("arm")->rotation, -80.0f + 170.0f, 1e-3f);

    const auto quads = figure->BuildQuads();
    ASSERT_EQ(quads.size(), 6u);  // every slot shows something at 0.2 s
    // The head is the third slot: centred 0.12 above the head bone at (0, 1.0), plus the object.
    const auto& head = quads[2];
    // Corners 0 and 2 lie diagonally opposite, so their midpoint is the quad's centre however it
    // is turned.
    const float cx = (head.corners[0].x + head.corners[2].x) * 0.5f;
    const float cy = (head.corners[0].y + head.corners[2].y) * 0.5f;
    EXPECT_NEAR(cx, 10.0f, 0.2f);
    EXPECT_NEAR(cy, 5.0f + 1.12f, 0.1f);
    EXPECT_FLOAT_EQ(head.color.r, 0.9f);  // the blue skin's head
    EXPECT_EQ(head.texture, nullptr);     // a flat colour
    Tick(0.2f);                           // past 0.35 s: the bomb is thrown
    // A slot that shows nothing gives no quad: at 0.4 s the bomb slot is empty, and six become
    // five.
    EXPECT_EQ(figure->BuildQuads().size(), 5u);
}

// The three ways to rename keys differ in reach and in how they treat an empty name.
// GetNewTimeLine returns a copy and keeps empty names, SetNames fills a list kept per uid in the
// component, and SetNewAnimationName rewrites the shared data. The bomb's keys hold a name, a null
// and an empty name so that the differences show.
TEST_F(SkeletonComponentTest, AttachmentTimelinesAreFoundCopiedRenamedAndListedPerUid) {
    std::string error;
    auto data = engine::ParseSkeletonData(R"({"format": "skeleton/1", "bones": [{"name": "root"}],
        "slots": [{"name": "body", "bone": "root", "attachment": "body"},
                  {"name": "bomb", "bone": "root", "attachment": "bomb"}],
        "skins": {"default": {"body": {"body": {"width": 1, "height": 1}},
                              "bomb": {"bomb": {"width": 0.2, "height": 0.2}}}},
        "animations": {
          "attack": {"attachments": {"body": [[0, "body"]],
                                     "bomb": [[0, "bomb"], [0.3, null], [0.4, ""], [0.5, "bomb"]]}},
          "idle": {"duration": 1}}})",
                                          &error);
    ASSERT_TRUE(data) << error;
    using Names = std::vector<std::optional<std::string>>;
    // Reduces a timeline to its key names in order, dropping the times, so that whole timelines
    // compare in one line.
    auto names = [](const engine::AttachmentTimeline& timeline) {
        Names out;
        for (const auto& key : timeline.keys)
            out.push_back(key.second);
        return out;
    };
    auto* figure = engine::GameObject::Create("figure")->AddComponent<engine::SkeletonAnimation>();
    figure->SetSkeletonData(data);
    auto* other = engine::GameObject::Create("other")->AddComponent<engine::SkeletonAnimation>();
    other->SetSkeletonData(data);

    // The first timeline of the slot in the animation; none for an unknown animation or slot, or
    // an animation that does not key the slot.
    engine::AttachmentTimeline* bomb = figure->GetTimeLine("attack", "bomb");
    // The pointer leads into the shared data, not to a copy, which is why the last check of the
    // test sees the new names through it.
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(bomb->slot, data->FindSlot("bomb"));
    EXPECT_EQ(names(*bomb), (Names{"bomb", std::nullopt, "", "bomb"}));
    EXPECT_EQ(figure->GetTimeLine("idle", "bomb"), nullptr);
    EXPECT_EQ(figure->GetTimeLine("run", "bomb"), nullptr);
    EXPECT_EQ(figure->GetTimeLine("attack", "shadow"), nullptr);

    // A renamed copy: null and empty names stay, the original is untouched.
    const engine::AttachmentTimeline copy = engine::SkeletonRenderer::GetNewTimeLine(*bomb, "sword");
    // The copy targets the same slot; only its non-empty names change.
    EXPECT_EQ(copy.slot, bomb->slot);
    EXPECT_EQ(names(copy), (Names{"sword", std::nullopt, "", "sword"}));
    EXPECT_EQ(names(*bomb), (Names{"bomb", std::nullopt, "", "bomb"}));

    // Per uid: the name for every key that names something (the empty name too), null elsewhere.
    figure->SetNames(*bomb, 7, "axe");
    // Checked before the pointer is followed, because a uid that was never set gives null, as uid
    // 8 shows below.
    ASSERT_NE(figure->Names(7), nullptr);
    EXPECT_EQ(*figure->Names(7), (Names{"axe", std::nullopt, "axe", "axe"}));
    EXPECT_EQ(figure->Names(8), nullptr);
    EXPECT_EQ(other->Names(7), nullptr);  // the lists are the component's own
    // Neither a known nor an unknown uid changes the stored list.
    figure->updateBombAttachment(7);
    figure->updateBombAttachment(8);
    EXPECT_EQ(*figure->Names(7), (Names{"axe", std::nullopt, "axe", "axe"}));

    // In place, on the shared data: every figure of it sees the new names; other slots keep theirs.
    figure->SetNewAnimationName("attack", "bomb", "axe");
    // Read through the other component on purpose: its timeline changed although only the first
    // one was told to. The empty name is replaced here, unlike in a renamed copy.
    EXPECT_EQ(names(*other->GetTimeLine("attack", "bomb")), (Names{"axe", std::nullopt, "axe", "axe"}));
    EXPECT_EQ(names(*figure->GetTimeLine("attack", "body")), (Names{"body"}));
    figure->SetNewAnimationName("attack", "shadow", "x");  // an unknown slot changes nothing
    figure->SetNewAnimationName("dance", "bomb", "x");     // nor an unknown animation
    EXPECT_EQ(names(*bomb), (Names{"axe", std::nullopt, "axe", "axe"}));
}

// The animator decides which state is current and the figure plays the matching clip. A state's
// motion names the clip; "idle" gives none and its own name is used. The state's speed arrives as
// the track's time scale.
TEST_F(SkeletonComponentTest, ASkeletonAnimatorFollowsTheAnimatorsStates) {
    engine::GameObject* o = engine::GameObject::Create("actor");
    auto* animator = o->AddComponent<engine::Animator>();
    std::string error;
    auto controller = engine::ParseAnimatorController(nlohmann::json::parse(R"({
        "parameters": [{"name": "Run", "type": "bool"}],
        "states": [{"name": "idle"}, {"name": "running", "motion": "run", "speed": 2}],
        "transitions": [{"from": "idle", "to": "running", "conditions": [{"parameter": "Run", "mode": "if"}]},
                        {"from": "running", "to": "idle", "conditions": [{"parameter": "Run", "mode": "ifNot"}]}]})"),
                                                      &error);
    ASSERT_TRUE(controller) << error;
    animator->SetController(*controller);
    auto* figure = o->AddComponent<engine::SkeletonAnimator>();
    figure->SetSkeletonData(Character());
    // The figure is checked after two ticks here and again after the parameter changes, so the
    // test doesn't fix how many frames a change of state takes to reach it.
    Tick();
    Tick();
    EXPECT_EQ(figure->State()->GetCurrent(0)->AnimationName(), "idle");
    animator->SetBool("Run", true);
    Tick();
    Tick();
    auto current = figure->State()->GetCurrent(0);
    EXPECT_EQ(current->AnimationName(), "run");
    EXPECT_TRUE(current->Loop());
    EXPECT_FLOAT_EQ(current->TimeScale(), 2.0f);
}

// A rebuild throws away the skeleton and the animation state together, so whatever was set on them
// is lost. The hook is the place to put such settings back, and the counter shows that it runs
// once per rebuild.
TEST_F(SkeletonComponentTest, ASkeletonGraphicRebuildsAsAWholeAndRunsItsHookEachTime) {
    auto data = Character();
    engine::GameObject* o = engine::GameObject::Create("preview");
    auto* graphic = o->AddComponent<engine::SkeletonGraphic>();
    graphic->SetSkeletonData(data);
    int rebuilds = 0;
    graphic->SetRebuildHook([&rebuilds](engine::SkeletonGraphic& g) {
        ++rebuilds;
        // The override lives on the skeleton's slot, so it has to be set again on each new
        // skeleton.
        g.GetSkeleton()->FindSlot("bomb")->attachmentOverride = "";
    });
    EXPECT_EQ(rebuilds, 1);  // valid already: at once
    // The track and the flip are set only to be lost: after Initialize neither is left, while the
    // hook's override is back.
    graphic->SetAnimation(0, "attack", true);
    graphic->GetSkeleton()->SetFlipX(true);
    graphic->Initialize(true);
    EXPECT_EQ(rebuilds, 2);
    EXPECT_FALSE(graphic->GetSkeleton()->FlipX());  // a new skeleton
    EXPECT_EQ(graphic->State()->GetCurrent(0), nullptr);
    EXPECT_EQ(graphic->GetSkeleton()->FindSlot("bomb")->attachmentOverride, std::optional<std::string>(""));
    // A track callback may rebuild the figure: the state that called it lives until it returns.
    auto entry = graphic->SetAnimation(0, "attack", false);
    // The 0.7 s tick below takes the 0.6 s attack past its end, so the rebuild happens in the
    // middle of the state's own update.
    entry->onComplete = [graphic](engine::TrackEntry&) { graphic->Initialize(true); };
    Tick(0.7f);
    EXPECT_EQ(rebuilds, 3);
    ASSERT_TRUE(graphic->IsValid());
    EXPECT_EQ(graphic->State()->GetCurrent(0), nullptr);

    // Without data the component is invalid and does nothing.
    auto* none = engine::GameObject::Create("empty")->AddComponent<engine::SkeletonGraphic>();
    EXPECT_FALSE(none->IsValid());
    EXPECT_EQ(none->SetAnimation(0, "idle", true), nullptr);
    EXPECT_TRUE(none->BuildQuads().empty());
    // Updating a component without data must pass without an error as well.
    Tick();
}

TEST_F(SkeletonComponentTest, TemplatesNameTheSkeletonDataInABundleAndShareIt) {
    namespace fs = std::filesystem;
    // The random suffix keeps test runs on the same machine out of each other's folders.
    const fs::path out =
        fs::temp_directory_path() / ("skeleton-bundles-" + std::to_string(std::random_device{}()));
    const auto built = bundler::BuildBundles(CLIENT_CONTENT_DIR, out.string());
    ASSERT_TRUE(built.ok);
    std::string error;
    auto bundle = engine::AssetBundle::LoadFromFile((out / "skeletons").string(), &error);
    ASSERT_TRUE(bundle) << error;
    // Comes before the tree is instantiated, since the template names its component only by the
    // text "SkeletonAnimation".
    engine::RegisterAnimComponents();
    const auto tree =
        engine::ParseTemplateText(R"({"name": "Figure", "components": [{"type": "SkeletonAnimation",
        "fields": {"skeletonData": {"$asset": {"bundle": "skeletons", "name": "character", "kind": "text"}},
                   "initialSkinName": "red", "animationName": "run", "loop": true, "timeScale": 2}}]})",
                                  &error);
    ASSERT_TRUE(tree) << error;
    auto* a = engine::InstantiateTree(*tree, "a")->GetComponent<engine::SkeletonAnimation>();
    auto* b = engine::InstantiateTree(*tree, "b")->GetComponent<engine::SkeletonAnimation>();
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->IsValid());
    // Compares pointers: both figures resolve the asset to the same object, so an edit to its
    // skins or timelines would show in both.
    EXPECT_EQ(a->Data(), b->Data());  // one SkeletonData for the asset
    EXPECT_EQ(a->GetSkeleton()->CurrentSkin()->Name(), "red");
    EXPECT_EQ(a->State()->GetCurrent(0)->AnimationName(), "run");
    Tick(0.1f);
    // One 0.1 s tick at the template's time scale of 2 moves the track by 0.2 s.
    EXPECT_NEAR(a->State()->GetCurrent(0)->TrackTime(), 0.2f, 1e-6f);
    // A copy made by Instantiate is a figure of its own on the same data.
    auto* c = engine::Object::Instantiate(a->GetGameObject())->GetComponent<engine::SkeletonAnimation>();
    // The copy has a skeleton of its own, so its pose is independent, while the data pointer is
    // the same as the original's.
    ASSERT_TRUE(c->IsValid());
    EXPECT_NE(c->GetSkeleton(), a->GetSkeleton());
    EXPECT_EQ(c->Data(), a->Data());
    // The bundle is released before its folder is deleted. Passing an error code makes remove_all
    // report a failure there instead of throwing, so leftovers don't fail the test.
    bundle->Unload(true);
    std::error_code ec;
    fs::remove_all(out, ec);
}

}  // namespace
