// The eight columns the shortlist's header and rows share: their widths, the 12 points between
// cells and the 12 points of padding at each end. Header and rows stand on the same rectangles.
#pragma once

#include "ui/TableColumns.h"

#include <QString>

namespace ShortlistColumns {

enum Column { Selection, Contact, Profile, Headline, Location, Fit, Reason, Summary, Count };

// The contact column is as wide as its header's "CONTACT? YES/NO". The others are narrow enough
// for a whole row, summary included, to fit a 1440-pixel screen; a narrower one scrolls sideways.
const TableColumns &columns();
// The name the header and the rows mark their columns with.
QString tableName();

} // namespace ShortlistColumns
