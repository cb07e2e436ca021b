// FTP: one connection to a server; change folder, list it an entry at a time, upload, delete,
// and download at once or a step at a time with a percentage. Failures are never runtime
// errors: GetFtpFailureState and GetFtpFailureText tell what the server answered.
#pragma once

#include "core/result_string.h"  // the strings these commands return are freed with FreeResultString

namespace zarvo {

// ---- Connection -----------------------------------------------------------------------------------
int FtpConnect(const char* server, const char* user, const char* password);  // "host[:port]"; 1 when connected
// The same: there is no dial-up, so the window handling does nothing.
int FtpConnect(const char* server, const char* user, const char* password, int windowHandling);
int FtpReconnect();                          // FtpConnect with the values stored by the last one
void FtpDisconnect();                        // close the connection
void FtpDisconnect(int hangUp);              // the same (no dial-up exists to hang up)
int FtpConnected();                          // 1 while connected

// ---- Folders and files ----------------------------------------------------------------------------
void FtpSetDirectory(const char* directory);  // change the remote folder
int FtpFindFirst();                           // the first entry of the remote folder; 1 or 0
int FtpFindNext();                            // the next entry; 1 or 0
void FtpPutFile(const char* localFile);       // upload under the same name
void FtpDeleteFile(const char* remoteFile);   // delete a remote file
void FtpGetFile(const char* remoteFile, const char* localFile);            // download at once
void FtpGetFile(const char* remoteFile, const char* localFile, int size);  // 0: at once, else in steps
void FtpProceed();                            // one step of a stepped download (at most 3,072 bytes)
void FtpTerminate();                          // abandon the download and delete its partial file

// ---- Queries --------------------------------------------------------------------------------------
int GetFtpFailureState();                     // 1 once after a failure, then 0
char* GetFtpFailureText(char* previous);      // what the last failure said
char* GetFtpFileName(char* previous);         // the current listing entry's name
int GetFtpFileType();                         // -1 none, 0 file, 1 folder
int GetFtpFileSize();                         // bytes; 0 for 4 GB and more
int GetFtpProgress();                         // percent of a stepped download; -1 idle or finished
char* GetFtpDirectory(char* previous);        // always ""

}  // namespace zarvo
