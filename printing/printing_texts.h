/*
 * Holds the fixed user-visible texts of printing, the print preview window, the page setup dialog
 * and picture printing as inline constexpr char arrays, so every file that includes this header
 * refers to one definition of each. Texts with %1 or %2 carry numbered placeholders that the using
 * code fills in, and the rest are shown as they stand.
 */
#pragma once
// The user-visible texts of printing, the preview and the page setup.
namespace lumora::printing {

inline constexpr char kDirectoryReportFooter[] = "Lumora Directory Report";
inline constexpr char kNothingToPrint[] = "There are no pages to print.";
inline constexpr char kPrinterRefused[] = "The printer could not print the pages.";
inline constexpr char kPdfFailed[] = "The PDF file could not be written.";

// The preview window.
inline constexpr char kPreviewTitle[] = "Preview Form";
inline constexpr char kHintZoomTool[] = "Selects the Zoom Tool to zoom in or out";
inline constexpr char kHintHandTool[] = "Selects the Hand Tool to pan across the Page";
inline constexpr char kHintFitPage[] = "Fit to Page";
inline constexpr char kHintFitWidth[] = "Fit to Width";
inline constexpr char kHintPrint[] = "Print the Current Document";
inline constexpr char kHintNext[] = "Advance to Next Page in Document";
inline constexpr char kHintPrev[] = "Move to Previous Page in Document";
inline constexpr char kHintClose[] = "Close the Print Preview window";
// The doubled ampersand and the two spaces after each sentence are part of the text as written.
inline constexpr char kHintPageView[] =
    "Page View.  With Zoom Tool, left or right click to zoom in/out.  Click && drag with Hand Tool to pan.";
inline constexpr char kHintPageLabel[] = "Displays the Current Page of the Document";
inline constexpr char kHintZoomLabel[] = "Displays the Current Zoom Level (100% = normal)";
inline constexpr char kHintFirst[] = "Go to First Page in Document";
inline constexpr char kHintLast[] = "Go to Last Page in Document";
inline constexpr char kHintGoPage[] = "Go to Page by Page Number";
inline constexpr char kHintSavePdf[] = "Save the Document as a PDF File";
inline constexpr char kGoPageTitle[] = "Go to Page Number";
inline constexpr char kSavePdfCaption[] = "Save as PDF";
inline constexpr char kPdfFilter[] = "PDF files (*.pdf)";

// The page setup dialog.
inline constexpr char kPageSetupTitle[] = "Page Setup";
inline constexpr char kSetDefaultQuestion[] = "Are you sure you want to save these values as the Default Settings?";
// %1 receives the entered text that failed to parse, shown inside the single quotes.
inline constexpr char kNotANumber[] = "'%1' is not a valid floating point value";
// %1 receives the value that was rejected.
inline constexpr char kNegativeValue[] = "The value %1 must not be negative.";
inline constexpr char kMarginsTooWide[] = "The left and right margins leave no room on the page.";
inline constexpr char kMarginsTooHigh[] = "The top and bottom margins leave no room on the page.";
inline constexpr char kHeaderMarginTooLarge[] = "The header or footer margin lies outside the page.";
inline constexpr char kNegativeMargin[] = "A margin must not be negative.";
inline constexpr char kDefaultsNotSaved[] = "The default settings could not be saved.";
// Two placeholders filled in order, %1 before %2, followed by the fixed unit "pt".
inline constexpr char kFontButtonText[] = "%1 %2 pt";
// The doubled backslashes are C++ escapes, so the key text holds single backslashes between its
// three parts.
inline constexpr char kPageSetupStoreKey[] = "Software\\Lumora\\PageSetupForm";

// "Print Image".
inline constexpr char kSkippedFiles[] = "These files could not be printed:";
inline constexpr char kNoRoomForPicture[] = "The margins leave no room for the picture.";

}  // namespace lumora::printing
