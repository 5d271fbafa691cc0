// The status lines of the firmware update, exactly as the user sees them.
#pragma once

namespace servoprog::flows::msg {

inline constexpr const char* kNotReady = "Error :Please check connect of module!";
inline constexpr const char* kBootVersionError = "Boot Version:ERROR!";
inline constexpr const char* kBootTooOld =
    "Boot Version is too old, Can't update.Please use v1.1 software to update.";
inline constexpr const char* kHandshakeFailed = "Error Update-01 please check connect.";
inline constexpr const char* kModuleIdMismatch = "Error 1030:Firmware is incorrect.";
inline constexpr const char* kModuleNameMismatch = "Error 1031:Firmware is incorrect.";
inline constexpr const char* kUserDeclined = "Error 1032:Firmware upgrade is terminated.";
inline constexpr const char* kUpdating = "Update....Don't Remove device!";
inline constexpr const char* kEraseError = "Error Update-02 Erase error.";
inline constexpr const char* kWriteError = "Error Update-02 Write error.";
inline constexpr const char* kWriteErrorDetailFormat = "-->0x%.2x at %d line";
inline constexpr const char* kSuccess = "Success Update!";
inline constexpr const char* kAborted = "Error Update,please check connect.";

// The confirmation question; the module name goes between the two parts.
inline constexpr const char* kConfirmBefore =
    "Unable to determine the current module model.The firmware you currently select is suitable for module [ ";
inline constexpr const char* kConfirmAfter =
    " ].If you select an inappropriate firmware to update to the current module, it may cause damage.Please "
    "select YES to update, else please choose No.";

// A firmware file that cannot be used is refused before anything is written
// to the servo, with one of these.
inline constexpr const char* kFileCannotOpen = "Error Update-03 Firmware file cannot be opened.";
inline constexpr const char* kNoPrivateFolder =
    "Error Update-03 Firmware file cannot be decoded: no private temporary folder.";
inline constexpr const char* kFileEmpty = "Error Update-03 Firmware file holds no firmware (wrong file or key).";
inline constexpr const char* kFileTooLarge =
    "Error Update-03 Firmware file is too large to be a firmware (its text would exceed 4 MiB).";
inline constexpr const char* kFileCutShort = "Error Update-03 Firmware file is damaged: it ends early.";
inline constexpr const char* kFileSizeMismatch =
    "Error Update-03 Firmware file is damaged: its size does not fit the length in its header.";
inline constexpr const char* kTempFileFailed =
    "Error Update-03 Firmware file cannot be decoded: the temporary file could not be written (is the disk full?).";
// Lines are counted from 0, as in the write error's line.
inline constexpr const char* kFileDamagedFormat = "Error Update-03 Firmware file is damaged: line %zu is not valid.";

}  // namespace servoprog::flows::msg
