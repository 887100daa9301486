/*
 * Fills a picture with a fixed 24 by 30 question mark drawn from a table of text rows. In each
 * row, '#' sets the mark colour and any other character the white background. DrawQuestionMark
 * first sizes the picture with Allocate, then writes every pixel from the table.
 */
#include "thumbnails/engine/question_mark.h"

#include <cstring>

namespace lumora::thumbs {
namespace {

// Each row string must hold exactly kWidth characters, because the loop reads indexes 0 to 23 of
// every row.
constexpr int kWidth = 24, kHeight = 30;
// One row per line: '#' is the mark, '.' the background; a thin frame outlines the picture.
constexpr const char* kRows[kHeight] = {
    "########################", "#......................#", "#.......########.......#", "#.....############.....#",
    "#....#####....#####....#", "#....####......####....#", "#....####......####....#", "#...............####...#",
    "#..............####....#", "#.............####.....#", "#............####......#", "#...........####.......#",
    "#..........####........#", "#..........####........#", "#..........####........#", "#..........####........#",
    "#......................#", "#......................#", "#..........####........#", "#..........####........#",
    "#..........####........#", "#......................#", "#......................#", "#......................#",
    "#......................#", "#......................#", "#......................#", "#......................#",
    "#......................#", "########################"};

constexpr TColor kMark = 0x00603020;  // dark blue (0x00BBGGRR)
constexpr TColor kBackground = 0x00FFFFFF;

}  // namespace

void DrawQuestionMark(TPixelGraphic& picture) {
  picture.Allocate(kWidth, kHeight, 3);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) picture.SetPixel(x, y, kRows[y][x] == '#' ? kMark : kBackground);
}

}  // namespace lumora::thumbs
