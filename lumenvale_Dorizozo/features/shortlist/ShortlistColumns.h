// The eight columns the shortlist's header and rows share: their widths, the 12 points between
// cells and the 12 points of padding at each end. Header and rows stand on the same rectangles.
#pragma once

#include <QRect>

#include <array>

namespace ShortlistColumns {

enum Column { Selection, Contact, Profile, Headline, Location, Fit, Reason, Summary, Count };

// The contact column is as wide as its header's "CONTACT? YES/NO". The others are narrow enough
// for a whole row, summary included, to fit a 1440-pixel screen; a narrower one scrolls sideways.
inline constexpr std::array<int, Count> widths{50, 120, 200, 190, 140, 240, 185, 185};
inline constexpr int spacing = 12;
inline constexpr int sidePadding = 12;

// The width of a whole row, padding included.
int rowWidth();
// The frame of one cell inside a row's rectangle (full height of the rectangle).
QRect cellRect(const QRect &row, Column column);

} // namespace ShortlistColumns
