// The eight columns the shortlist's header and rows share: their widths, the 12 points between
// cells and the 12 points of padding at each end. The header's first cell is 50 wide, a row's 40.
#pragma once

#include <QRect>

#include <array>

namespace ShortlistColumns {

enum Column { Selection, Contact, Profile, Headline, Location, Fit, Reason, Summary, Count };

inline constexpr std::array<int, Count> widths{50, 100, 220, 220, 150, 300, 200, 200};
inline constexpr int spacing = 12;
inline constexpr int sidePadding = 12;
inline constexpr int headerSelectionWidth = 50;
inline constexpr int rowSelectionWidth = 40;

// The width of a whole row whose first cell has this width, padding included.
int rowWidth(int selectionWidth);
// The frame of one cell inside a row's rectangle (full height of the rectangle).
QRect cellRect(const QRect &row, Column column, int selectionWidth);

} // namespace ShortlistColumns
