// The input module's key codes: a key's number in the 256-byte key table. They are the
// keyboard's set-1 scan codes, with 128 added for the extended keys (the second control and
// Alt, the navigation block, the keypad's Enter and divide, the system and media keys), and
// keep the values applications were written against. Every other table of keys refers to
// these names.
#pragma once

#include <string_view>

namespace zarvo::platform::input {

enum KeyCode : int {
  kKeyNone = 0,
  kKeyEscape = 1,
  kKey1 = 2, kKey2 = 3, kKey3 = 4, kKey4 = 5, kKey5 = 6,
  kKey6 = 7, kKey7 = 8, kKey8 = 9, kKey9 = 10, kKey0 = 11,
  kKeyMinus = 12, kKeyEquals = 13, kKeyBack = 14, kKeyTab = 15,
  kKeyQ = 16, kKeyW = 17, kKeyE = 18, kKeyR = 19, kKeyT = 20,
  kKeyY = 21, kKeyU = 22, kKeyI = 23, kKeyO = 24, kKeyP = 25,
  kKeyLeftBracket = 26, kKeyRightBracket = 27, kKeyReturn = 28, kKeyLeftControl = 29,
  kKeyA = 30, kKeyS = 31, kKeyD = 32, kKeyF = 33, kKeyG = 34,
  kKeyH = 35, kKeyJ = 36, kKeyK = 37, kKeyL = 38,
  kKeySemicolon = 39, kKeyApostrophe = 40, kKeyGrave = 41, kKeyLeftShift = 42, kKeyBackslash = 43,
  kKeyZ = 44, kKeyX = 45, kKeyC = 46, kKeyV = 47, kKeyB = 48, kKeyN = 49, kKeyM = 50,
  kKeyComma = 51, kKeyPeriod = 52, kKeySlash = 53, kKeyRightShift = 54,
  kKeyPadMultiply = 55, kKeyLeftAlt = 56, kKeySpace = 57, kKeyCapsLock = 58,
  kKeyF1 = 59, kKeyF2 = 60, kKeyF3 = 61, kKeyF4 = 62, kKeyF5 = 63,
  kKeyF6 = 64, kKeyF7 = 65, kKeyF8 = 66, kKeyF9 = 67, kKeyF10 = 68,
  kKeyNumLock = 69, kKeyScrollLock = 70,
  kKeyPad7 = 71, kKeyPad8 = 72, kKeyPad9 = 73, kKeyPadSubtract = 74,
  kKeyPad4 = 75, kKeyPad5 = 76, kKeyPad6 = 77, kKeyPadAdd = 78,
  kKeyPad1 = 79, kKeyPad2 = 80, kKeyPad3 = 81, kKeyPad0 = 82, kKeyPadDecimal = 83,
  kKeyNonUsBackslash = 86,  // the key beside left shift on international keyboards
  kKeyF11 = 87, kKeyF12 = 88,
  kKeyF13 = 100, kKeyF14 = 101, kKeyF15 = 102,
  kKeyKana = 112, kKeyRo = 115, kKeyConvert = 121, kKeyNoConvert = 123, kKeyYen = 125,
  kKeyPadEquals = 141,
  kKeyPreviousTrack = 144, kKeyNextTrack = 153,
  kKeyPadEnter = 156, kKeyRightControl = 157,
  kKeyMute = 160, kKeyCalculator = 161, kKeyPlayPause = 162, kKeyMediaStop = 164,
  kKeyVolumeDown = 174, kKeyVolumeUp = 176, kKeyWebHome = 178, kKeyPadComma = 179,
  kKeyPadDivide = 181, kKeyPrintScreen = 183, kKeyRightAlt = 184,
  kKeyPause = 197, kKeyHome = 199, kKeyUp = 200, kKeyPageUp = 201, kKeyLeft = 203,
  kKeyRight = 205, kKeyEnd = 207, kKeyDown = 208, kKeyPageDown = 209, kKeyInsert = 210,
  kKeyDelete = 211,
  kKeyLeftSystem = 219, kKeyRightSystem = 220, kKeyMenu = 221, kKeyPower = 222, kKeySleep = 223,
  kKeyWake = 227, kKeyWebSearch = 229, kKeyWebFavourites = 230, kKeyWebRefresh = 231,
  kKeyWebStop = 232, kKeyWebForward = 233, kKeyWebBack = 234, kKeyMyComputer = 235, kKeyMail = 236,
  kKeyMediaSelect = 237,
};

// The key code of a letter (either case) or digit, by its place on the keyboard's rows;
// kKeyNone for any other character.
constexpr KeyCode KeyCodeOfCharacter(char c) {
  struct Row {
    std::string_view keys;
    int first;
  };
  constexpr Row kRows[] = {{"1234567890", kKey1}, {"qwertyuiop", kKeyQ}, {"asdfghjkl", kKeyA}, {"zxcvbnm", kKeyZ}};
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const Row& row : kRows) {
    if (std::size_t at = row.keys.find(c); at != std::string_view::npos) {
      return static_cast<KeyCode>(row.first + static_cast<int>(at));
    }
  }
  return kKeyNone;
}

}  // namespace zarvo::platform::input
