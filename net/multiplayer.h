// Multiplayer: host and join sessions on the local network, see the players in them and
// exchange numbers, text, pictures, sounds and meshes. Players are numbered 1 to 255 here;
// player 0 in a send means every player.
#pragma once

#include "core/result_string.h"  // the strings these commands return are freed with FreeResultString

namespace zarvo {

// ---- Connections ----------------------------------------------------------------------------------
void ListNetConnections();                                  // the providers' names into the checklist
void SetNetConnection(int connection);                      // choose a provider (1..64) and look for sessions
void SetNetConnection(int connection, const char* address); // ... at one host "host[:port]"

// ---- Sessions -------------------------------------------------------------------------------------
void ListNetSessions();                                     // "name (players/maximum)" into the checklist
void CreateNetGame(const char* game, const char* player, int maximumPlayers);            // host, kind 1
void CreateNetGame(const char* game, const char* player, int maximumPlayers, int kind);  // 1 host moves, 2 server
void JoinNetGame(int session, const char* player);          // join the listed session (1-based)
int JoinOrCreateNetGame(const char* game, const char* player, int maximumPlayers, int kind);  // the local player
void FreeNetGame();                                         // leave or close the session
int NetGameExists();                                        // 1 while hosting or joined
int NetGameLost();                                          // 1 once after the session was lost
int NetGameNowHosting();                                    // 1 once after this program became host

// ---- Players --------------------------------------------------------------------------------------
void ListNetPlayers();                                      // names, numbers, ids, local and server flags
int CreateNetPlayer(const char* name);                      // another player here; its number, or 0
void FreeNetPlayer(int player);                             // destroy a player made here
int NetPlayerCreated();                                     // the next player who joined, or 0
int NetPlayerDestroyed();                                   // the next player who left, or 0

// ---- Sending --------------------------------------------------------------------------------------
void SendNetMessageInteger(int player, int value);          // type 1, not guaranteed
void SendNetMessageFloat(int player, float value);          // type 2, not guaranteed
void SendNetMessageString(int player, const char* text);    // type 3, not guaranteed
void SendNetMessageMemblock(int player, int memblock, int guaranteed = 0);  // type 4
void SendNetMessageImage(int player, int image, int guaranteed);            // type 5
void SendNetMessageBitmap(int player, int bitmap, int guaranteed);          // type 6
void SendNetMessageSound(int player, int sound, int guaranteed);            // type 7
void SendNetMessageMesh(int player, int mesh, int guaranteed);              // type 8

// ---- Receiving ------------------------------------------------------------------------------------
void GetNetMessage();                                       // take the next arrival as the current message
int NetMessageExists();                                     // 1 when GetNetMessage found one
int NetMessageType();                                       // 0 none, 1 to 8
int NetMessagePlayerFrom();                                 // the sender's number
int NetMessagePlayerTo();                                   // the receiver's number
int NetMessageInteger();                                    // type 1's value, else 0
float NetMessageFloat();                                    // type 2's value, else 0
char* NetMessageString(char* previous);                     // type 3's text once, then ""
void NetMessageMemblock(int memblock);                      // make the memblock from type 4
void NetMessageImage(int image);                            // make the image from type 5
void NetMessageBitmap(int bitmap);                          // make the bitmap from type 6
void NetMessageSound(int sound);                            // make the sound from type 7
void NetMessageMesh(int mesh);                              // make the mesh from type 8

}  // namespace zarvo
