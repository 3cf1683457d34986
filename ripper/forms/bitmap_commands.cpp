/*
 * Wraps cBitMap's MakeNew, Load and Save so that each failure becomes a message box through the
 * current platform dialogs. The Error's message and file choose the box: the missing-file message,
 * an error naming no file, or a failure naming one, which goes to ReportError.
 */
#include "forms/bitmap_commands.h"

#include <utility>

#include "platform/dialogs.h"

namespace ripper::forms {

namespace {

// A refusal shows only its message, with an empty caption, no icon and an Ok button.
void ShowRefusal(const Error& error) {
    platform::CurrentDialogs().MessageBox(error.what, "", platform::Icon::None,
                                          platform::Buttons::Ok);
}

}  // namespace

void MakeNewBitmap(raster::cBitMap& bitmap, std::int32_t nHeight, std::int32_t nWidth,
                   std::int32_t nBPP) {
    if (const Result<void> made = bitmap.MakeNew(nHeight, nWidth, nBPP); !made)
        ShowRefusal(made.error());
}

void LoadBitmap(raster::cBitMap& bitmap, std::string FromFile) {
    const Result<void> loaded = bitmap.Load(std::move(FromFile));
    if (loaded) return;
    const Error& error = loaded.error();
    // The missing-file case is found by comparing the message with kFileDoesNotExist; of the other
    // errors, one with an empty file is shown as a refusal and any other is reported with the note
    // that the bitmap is unchanged.
    if (error.what == raster::kFileDoesNotExist)
        platform::CurrentDialogs().MessageBox(error.file + "\r\n\r\n" + error.what, "Whoops",
                                              platform::Icon::Error, platform::Buttons::Ok);
    else if (error.file.empty())
        ShowRefusal(error);
    else
        platform::ReportError(error, " The bitmap was left as it was.");
}

bool SaveBitmap(raster::cBitMap& bitmap, std::string ToFile) {
    // With an empty ToFile the overwrite question is asked only when there is an image; with none,
    // Save is still called with the empty name.
    if (ToFile.empty()) {
        if (bitmap.FileName().empty()) return false;
        if (bitmap.HasImage() &&
            platform::CurrentDialogs().MessageBox(
                "Do you want to over write the file:\r\n\r\n" + bitmap.FileName(), "Hold up!",
                platform::Icon::Question, platform::Buttons::YesNo) != platform::Answer::Yes)
            return false;
    }
    // HasImage is read before ToFile is moved into Save, and its answer picks the words added to a
    // failure's report.
    const bool hadImage = bitmap.HasImage();
    const Result<void> saved = bitmap.Save(std::move(ToFile));
    if (!saved)
        platform::ReportError(saved.error(),
                              hadImage ? " The bitmap was not saved." : " Nothing was written.");
    return saved.ok();
}

}  // namespace ripper::forms
