#pragma once
// The lobby rooms of the two zones, as the server's config names them.
namespace RoomNames {
inline constexpr const char* kPresetLobby = "Lobby";    // quillonMMOV4
inline constexpr const char* kHostLobby = "The Lobby";  // quillonHostRooms
}  // namespace RoomNames
