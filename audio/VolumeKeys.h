#pragma once
// The stored volumes, 0 to 1: the music slider's position, and the volume of
// every interface and game sound.
constexpr const char* kMusicVolumeKey = "MusicVolume";
constexpr const char* kSoundVolumeKey = "SoundVolume";
