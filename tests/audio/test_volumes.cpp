/*
 * Follows a volume from an options slider through Settings and its file to an AudioSource and the
 * device's music voice. The menu sounds and the music take a stored value up on a fixed step, so
 * the tests change a slider or a setting, call step() and then read source->volume. The helpers
 * build each object by hand, and what is stored before an object is shown decides what it reads at
 * wake-up. The later tests play sounds through the same objects: overlapping one-shots, a paused
 * and resumed tune, and a panel whose Animator states make it sound.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "audio/MenuClips.h"
#include "audio/MenuSoundManager.h"
#include "audio/MusicManager.h"
#include "audio/OptionVolumeManager.h"
#include "audio/PanelSounds.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/storage/Settings.h"
#include "engine/ui/Animator.h"
#include "engine/ui/RectTransform.h"

using namespace engine;
namespace fs = std::filesystem;

// The options screen's sliders, the menu sounds and the music on the silent
// device, with the settings in a file of their own. Frames of 20 ms: each
// runs exactly one fixed step. Objects are set up inactive and then shown,
// as a scene's objects wake only once the scene is built.
class VolumeTest : public ::testing::Test {
protected:
    // The process id and the test's name keep runs side by side from sharing a file. It is removed
    // before Settings opens it, since a leftover from an earlier process with the same id would be
    // read as stored volumes.
    VolumeTest()
        : file(fs::temp_directory_path() /
               ("quillon-volumes-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json")) {
        fs::remove(file);
        Settings::useFile(file);
        AudioDevice::install(AudioDevice::openSilent());
    }
    // Runs before eng is destroyed, as members go after the destructor body, so the objects still
    // alive are torn down with this test's silent device already taken out.
    ~VolumeTest() override {
        AudioDevice::install(nullptr);
        fs::remove(file);
    }

    // What the next run would read.
    Settings onDisk() const { return Settings(file); }

    void step() { eng.runFrame(0.02); }

    // No clip is given for playNo(), and InterfaceSoundsOverlap relies on that gap.
    MenuSoundManager& menuSounds() {
        GameObject& o = GameObject::create("Menu sounds");
        o.setActive(false);
        o.addComponent<AudioSource>();
        auto& m = o.addComponent<MenuSoundManager>();
        m.yesSound = MenuClips::yes();
        m.openSound = MenuClips::dialogOpen();
        m.closeSound = MenuClips::dialogClose();
        m.pageSound = MenuClips::page();
        o.setActive(true);
        return m;
    }
    // With playOnAwake the tune already sounds when this returns, as the wake-up happens in
    // setActive(true) and needs no step. Without it the source stays quiet until startMusic().
    MusicManager& music(bool playOnAwake = true) {
        GameObject& o = GameObject::create("Music");
        o.setActive(false);
        auto& src = o.addComponent<AudioSource>();
        src.clip = MenuClips::music();
        src.loop = true;
        src.playOnAwake = playOnAwake;
        auto& m = o.addComponent<MusicManager>();
        o.setActive(true);
        return m;
    }
    // The options screen, shown when `shown`.
    OptionVolumeManager& options(bool shown) {
        GameObject& o = GameObject::create("Options");
        o.setActive(false);
        // The sliders are children of the options object, so they show and hide together with the
        // manager that fills them.
        auto slider = [&](const char* name) -> Slider& {
            GameObject& s = GameObject::create(name, &o);
            s.addComponent<RectTransform>();
            return s.addComponent<Slider>();
        };
        Slider& musicSlider = slider("Music");
        Slider& soundSlider = slider("Sounds");
        auto& m = o.addComponent<OptionVolumeManager>();
        // Wired before the object is shown, because the manager fills the sliders as it is
        // enabled.
        m.musicSlider = &musicSlider;
        m.soundSlider = &soundSlider;
        o.setActive(shown);
        return m;
    }

    const fs::path file;
    Engine eng;
};

TEST_F(VolumeTest, FirstRunSoundsAreSilentUntilTheOptionsStoreHalfVolumes) {
    MenuSoundManager& sounds = menuSounds();
    step();
    EXPECT_FLOAT_EQ(sounds.source->volume, 0.0f) << "no stored volume reads as 0";
    EXPECT_FALSE(onDisk().hasKey("MusicVolume"));

    OptionVolumeManager& opts = options(true);
    EXPECT_FLOAT_EQ(opts.musicSlider->value(), 0.5f);
    EXPECT_FLOAT_EQ(opts.soundSlider->value(), 0.5f);
    // Read back from the file and not from Settings::instance(), which would also show a value
    // that was set but never saved. The fallback of -1 lies outside the volume range, so a missing
    // key cannot pass for a stored volume.
    const Settings stored = onDisk();
    EXPECT_FLOAT_EQ(stored.getFloat("MusicVolume", -1), 0.5f);
    EXPECT_FLOAT_EQ(stored.getFloat("SoundVolume", -1), 0.5f) << "committed, not only set";
    step();
    EXPECT_FLOAT_EQ(sounds.source->volume, 0.5f);
}

TEST_F(VolumeTest, TheOptionsShowStoredVolumesWithoutWritingThem) {
    Settings::instance().setFloat("MusicVolume", 0.8f);
    Settings::instance().setFloat("SoundVolume", 0.3f);
    Settings::instance().save();
    const auto written = fs::last_write_time(file);
    Settings::instance().setFloat("Unsaved", 1.0f);  // a save would carry it to the file

    OptionVolumeManager& opts = options(false);
    // Differs from the stored 0.8 and 0.3, so the checks below pass only if showing the screen
    // fills the sliders.
    opts.musicSlider->setValueWithoutNotify(0.1f);  // what the scene left in them
    opts.soundSlider->setValueWithoutNotify(0.9f);
    opts.gameObject().setActive(true);
    EXPECT_FLOAT_EQ(opts.musicSlider->value(), 0.8f);
    EXPECT_FLOAT_EQ(opts.soundSlider->value(), 0.3f);
    // Two checks, as a rewrite soon after the first save could leave the same time stamp, while
    // the unsaved key would still show up in the file.
    EXPECT_FALSE(onDisk().hasKey("Unsaved"));
    EXPECT_EQ(fs::last_write_time(file), written);

    // Shown again later, it reads them again.
    opts.gameObject().setActive(false);
    // Set in memory without a save, so 0.6 can only come from the live settings.
    Settings::instance().setFloat("SoundVolume", 0.6f);
    opts.gameObject().setActive(true);
    EXPECT_FLOAT_EQ(opts.soundSlider->value(), 0.6f);
}

TEST_F(VolumeTest, AMovedSliderIsStoredAndHeardWithinOneFixedStep) {
    MenuSoundManager& sounds = menuSounds();
    MusicManager& tune = music();
    OptionVolumeManager& opts = options(true);
    step();
    ASSERT_FLOAT_EQ(sounds.source->volume, 0.5f);

    // Unlike setValueWithoutNotify(), this tells the manager, which stores and saves the value
    // before the call returns. The file is therefore checked without a step, while the sources
    // still have the old volume.
    opts.soundSlider->setValue(0.2f);  // as a drag does
    opts.musicSlider->setValue(0.7f);
    const Settings stored = onDisk();
    EXPECT_FLOAT_EQ(stored.getFloat("SoundVolume", -1), 0.2f);
    EXPECT_FLOAT_EQ(stored.getFloat("MusicVolume", -1), 0.7f);
    EXPECT_FLOAT_EQ(sounds.source->volume, 0.5f) << "not before the step";
    step();
    EXPECT_FLOAT_EQ(sounds.source->volume, 0.2f);
    EXPECT_FLOAT_EQ(tune.source->volume, 0.7f);
    EXPECT_FLOAT_EQ(AudioDevice::current().musicVolume(), 0.7f) << "the music voice itself";

    // Hidden, the options screen no longer writes.
    opts.gameObject().setActive(false);
    opts.soundSlider->setValue(0.9f);
    EXPECT_FLOAT_EQ(onDisk().getFloat("SoundVolume", -1), 0.2f);
}

// Each reader limits the number for itself: 7 becomes 1 and -3 becomes 0. The options screen is
// created only after the managers were checked, so their result cannot come from values it wrote
// back.
TEST_F(VolumeTest, HandEditedVolumesOutsideTheRangeAreClamped) {
    Settings::instance().setFloat("SoundVolume", 7.0f);
    Settings::instance().setFloat("MusicVolume", -3.0f);
    MenuSoundManager& sounds = menuSounds();
    MusicManager& tune = music();
    step();
    EXPECT_FLOAT_EQ(sounds.source->volume, 1.0f);
    EXPECT_FLOAT_EQ(tune.source->volume, 0.0f);
    OptionVolumeManager& opts = options(true);
    EXPECT_FLOAT_EQ(opts.soundSlider->value(), 1.0f);
    EXPECT_FLOAT_EQ(opts.musicSlider->value(), 0.0f);
}

TEST_F(VolumeTest, TheMusicStartsAtTheStoredVolumeAndHalfWhenNoneIsStored) {
    // A negative entry means that nothing is stored. It has to come first, since the key set for
    // 0.25 stays in the settings for the rest of the test.
    for (float stored : {-1.0f, 0.25f}) {
        SCOPED_TRACE(stored);
        if (stored >= 0) Settings::instance().setFloat("MusicVolume", stored);
        MusicManager& tune = music();
        // Plays from its wake-up, and from then on not at the source's default of 1.
        EXPECT_TRUE(AudioDevice::current().musicPlaying());
        // Checked before a step has run. Without a stored value the music falls back to 0.5,
        // whereas the menu sounds read a missing volume as 0.
        EXPECT_FLOAT_EQ(AudioDevice::current().musicVolume(), stored >= 0 ? stored : 0.5f);
        // The step lets the old tune go before the next round creates its own, so musicPlaying()
        // then speaks for the new one.
        tune.gameObject().destroy();
        step();
    }
}

TEST_F(VolumeTest, InterfaceSoundsOverlap) {
    Settings::instance().setFloat("SoundVolume", 0.5f);
    MenuSoundManager& sounds = menuSounds();
    step();
    sounds.playYes();
    sounds.playYes();
    EXPECT_EQ(AudioDevice::current().oneShotsPlaying(), 2) << "the second does not cut the first";
    sounds.playNo();  // no clip given: nothing, and nothing breaks
    EXPECT_EQ(AudioDevice::current().oneShotsPlaying(), 2);
}

TEST_F(VolumeTest, TheMusicPausesAndResumesWhereItWas) {
    MusicManager& tune = music();
    step();
    AudioDevice& dev = AudioDevice::current();
    ASSERT_TRUE(dev.musicPlaying());
    tune.pauseMusic();
    EXPECT_TRUE(dev.musicPaused());
    // Ten fixed steps go by, and the volume updates made in them must not set the paused voice
    // going.
    for (int i = 0; i < 10; ++i) step();
    EXPECT_TRUE(dev.musicPaused()) << "only startMusic resumes it";
    tune.startMusic();
    EXPECT_TRUE(dev.musicPlaying());
    EXPECT_TRUE(tune.source->isPlaying());

    // Another source took the voice meanwhile: startMusic takes it back.
    GameObject& other = GameObject::create("Jingle");
    auto& jingle = other.addComponent<AudioSource>();
    jingle.clip = MenuClips::yes();
    // play() uses the music voice and not a one-shot, so the tune's source loses it.
    jingle.play();
    ASSERT_FALSE(tune.source->isPlaying());
    tune.startMusic();
    EXPECT_TRUE(tune.source->isPlaying());
}

TEST_F(VolumeTest, MusicThatNeverPlayedStartsOnlyWithAClip) {
    MusicManager& silent = music(false);
    silent.pauseMusic();  // before its start, as a game's sounds may
    step();
    EXPECT_FALSE(AudioDevice::current().musicPlaying());
    // Nothing was ever played, so there is nothing to resume and startMusic() has to begin the
    // source's clip. With no clip it leaves the voice alone.
    silent.source->clip = nullptr;
    silent.startMusic();
    EXPECT_FALSE(AudioDevice::current().musicPlaying());
    silent.source->clip = MenuClips::music();
    silent.startMusic();
    EXPECT_TRUE(silent.source->isPlaying());
}

TEST_F(VolumeTest, PanelsSoundAsTheyOpenAndClose) {
    Settings::instance().setFloat("SoundVolume", 0.5f);
    // PanelSounds gets neither a clip nor a source below; the open and close clips in this test
    // are the ones held here.
    menuSounds();
    GameObject& panel = GameObject::create("Dialog");
    panel.setActive(false);
    panel.addComponent<RectTransform>();
    auto& a = panel.addComponent<Animator>();
    // Has no length, so the first step already carries the panel on to "open" without a trigger.
    a.addState("hidden", {}, 0.0f).next = "open";
    a.addState("open", {}, 0.1f);
    a.addState("close", {}, 0.1f);
    a.addTransition("*", "close", "close");
    a.defaultState = "hidden";
    auto& sounds = panel.addComponent<PanelSounds>();
    sounds.silentFirstOpen = true;
    panel.setActive(true);
    AudioDevice& dev = AudioDevice::current();
    step();
    EXPECT_EQ(a.currentState(), "open");
    EXPECT_EQ(dev.oneShotsPlaying(), 0) << "shown with its scene: no sound";
    a.setTrigger("close");
    step();
    EXPECT_EQ(dev.oneShotsPlaying(), 1);
    // Sounds at once, without a step, since silentFirstOpen covers only the first opening. The
    // count is 2 because the closing sound has not ended yet.
    a.play("open");
    EXPECT_EQ(dev.oneShotsPlaying(), 2);
}
