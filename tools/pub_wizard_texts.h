/*
 * Holds the web publishing wizard's captions, page intros and messages as inline QString
 * constants, so that the code and the tests compare against the same text. Being inline variables,
 * each constant has one definition however many files include the header.
 */
#pragma once
// The web album wizard's user-visible texts, in one place for the code and the tests.
#include <QString>

namespace lumora::tools::pub_texts {

inline const QString kPubWizardTitle = QStringLiteral("LumoAlbum Web Publishing Wizard");
// A "&" marks the next letter as the button's keyboard mnemonic, as in the other captions here
// that contain one.
inline const QString kBack = QStringLiteral("<&Back");
inline const QString kNext = QStringLiteral("&Next>");
inline const QString kClose = QStringLiteral("Close");
inline const QString kHelp = QStringLiteral("&Help");
inline const QString kStop = QStringLiteral("Stop");

// Page 1.
inline const QString kThumbnailSize = QStringLiteral("Thumbnail Size");
inline const QString kMaxSize = QStringLiteral("Max Size");
inline const QString kColumns = QStringLiteral("Columns");
inline const QString kRows = QStringLiteral("Rows");
inline const QString kShowFrames = QStringLiteral("Show Frames");
// This singular text and the plural kPages below are two separate strings, so one page is never
// written as "1 pages".
inline const QString kOnePage = QStringLiteral("1 page");
// It starts with a space, so it reads correctly right after a number placed before it.
inline const QString kPages = QStringLiteral(" pages");
// Page 2.
inline const QString kImageQuality = QStringLiteral("Image Quality");
inline const QString kLowest = QStringLiteral("Lowest");
inline const QString kHighest = QStringLiteral("Highest");
inline const QString kAutoSharpen = QStringLiteral("Auto Sharpen");
inline const QString kSharpeningAmount = QStringLiteral("Sharpening Amount");
inline const QString kProgressiveDisplay = QStringLiteral("Progressive Display");
inline const QString kRemoveLocation = QStringLiteral("Remove location data");
// Page 3.
inline const QString kCaptionOptions = QStringLiteral("Caption Options");
inline const QString kCaptionNone = QStringLiteral("None");
inline const QString kCaptionFilename = QStringLiteral("Filename");
inline const QString kCaptionCaption = QStringLiteral("Caption");
inline const QString kWebFolder = QStringLiteral("Web Folder");
// The browse button's whole caption is the three dots.
inline const QString kBrowse = QStringLiteral("...");
inline const QString kDefaultFolderName = QStringLiteral("MyAlbum");
// Page 4.
inline const QString kPageName = QStringLiteral("Page Name");
// The page name field starts with this value, and its form is what kInvalidPageName asks for.
inline const QString kDefaultPageName = QStringLiteral("myphotos.html");
inline const QString kTitle = QStringLiteral("Title :");
inline const QString kHeader = QStringLiteral("Header :");
inline const QString kFooter = QStringLiteral("Footer :");
// Page 5.
inline const QString kBackgroundColor = QStringLiteral("Background Color");
inline const QString kTextColor = QStringLiteral("Text Color");
inline const QString kUseBackgroundImage = QStringLiteral("Use Background Image File");
// The filter is a single string of alternating description and pattern fields, separated by "|".
inline const QString kBackgroundFilter = QStringLiteral(
    "JPG - JPEG (JFIF compliant)|*.jpg|GIF - Graphic Interchange Format|*.gif|PNG - Portable Network Graphics|*.png");
// Page 6.
inline const QString kCongratulations = QStringLiteral("Congratulations!");
inline const QString kDisplayResults = QStringLiteral("Display results in your Web Browser when finished");

// The explanatory lines of the pages.
inline const QString kPage1Intro = QStringLiteral(
    "Choose the size of the thumbnails and of the pictures they lead to, and how many thumbnails "
    "each page holds.");
inline const QString kPage2Intro =
    QStringLiteral("Choose the JPEG quality of the published pictures. Location data stays private when removed.");
inline const QString kPage3Intro =
    QStringLiteral("Choose the text under each thumbnail and the folder the album is written to.");
inline const QString kPage4Intro = QStringLiteral("Name the first page and give the pages a title, header and footer.");
inline const QString kPage5Intro = QStringLiteral("Choose the colours of the pages, or a picture behind them.");
// It tells the user that Close stops publishing, which matches the wizard's Close button while a
// run is active.
inline const QString kPage6Intro =
    QStringLiteral("The album is ready to be published. Click Next to write it; Close stops publishing.");

// Messages.
inline const QString kErrorCreatingFolder =
    QStringLiteral("Error creating folder %1\nPlease use a standard windows path like C:\\MyWebPages");
// It ends with a space so that a name can be appended directly after it.
inline const QString kCannotCreate = QStringLiteral("Cannot create ");
inline const QString kEmptyAlbum = QStringLiteral("You need to have some image files added to the Album list!");
inline const QString kInvalidPageName =
    QStringLiteral("The page name must be a plain file name, such as myphotos.html.");
// %1 is the count of failed files, and the failing names follow the colon.
inline const QString kPublishFailures = QStringLiteral("%1 of the album's files could not be published:");
// %1 is how many failures were left out of the listed ones.
inline const QString kMoreFailures = QStringLiteral("... and %1 more");

}  // namespace lumora::tools::pub_texts
