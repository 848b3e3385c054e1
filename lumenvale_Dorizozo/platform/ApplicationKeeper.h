// A parent that lives as long as the application, for objects that outlive the screens that made
// them: a run under way, a workflow kept between visits.
#pragma once

class QObject;
class QString;

// The application's keeper of this name, made on first use.
QObject &applicationKeeper(const QString &name);
