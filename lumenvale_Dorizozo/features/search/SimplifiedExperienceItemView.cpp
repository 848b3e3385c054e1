/*
 * Builds one column of text lines for an investor's experience. The constructor tests each
 * optional field, turns a present one into a label through a shared helper, and adds it to the
 * layout in a fixed order. The relationship also passes through the capitalising function before
 * it becomes a badge. Nothing is kept after construction, so a changed experience needs a new
 * widget.
 */
#include "features/search/SimplifiedExperienceItemView.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Returns a label without a parent; the caller must add it to a layout, which then takes it over.
QLabel *experienceLine(const QString &text, int pixelSize, const QString &style, const char *name)
{
    auto *label = new QLabel(text);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    // Plain text keeps markup in a stored value from being rendered: "<b>" shows as those three
    // characters.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("font-size: %1px; %2 background: transparent;").arg(pixelSize).arg(style));
    return label;
}

} // namespace

SimplifiedExperienceItemView::SimplifiedExperienceItemView(const SimplifiedExperience &experience, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SimplifiedExperienceItemView"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 10);
    stack->setSpacing(6);
    // Absent and empty count the same, so neither leaves a blank line, and each dereference below
    // is reached with a value present.
    const auto shown = [](const std::optional<QString> &field) { return field && !field->isEmpty(); };
    if (shown(experience.company_name))
        stack->addWidget(experienceLine(*experience.company_name, 16, QStringLiteral("font-weight: bold; color: #111827;"), "experienceCompany"));
    if (shown(experience.company_description))
        stack->addWidget(experienceLine(*experience.company_description, 14, QStringLiteral("color: #111827;"), "experienceDescription"));
    if (shown(experience.company_categories)) {
        stack->addSpacing(4);
        stack->addWidget(experienceLine(*experience.company_categories, 12, QStringLiteral("font-style: italic; color: #6B7280;"), "experienceCategories"));
    }
    if (shown(experience.investor_relationship)) {
        stack->addSpacing(6);
        QLabel *badge = experienceLine(capitalized(*experience.investor_relationship), 10, QString(), "experienceRelationship");
        badge->setWordWrap(false);
        // Replaces the whole style sheet the helper set, which is why the font size is given
        // again.
        badge->setStyleSheet(QStringLiteral("font-size: 10px; font-weight: 500; color: #E4865E; background: rgba(228, 134, 94, 51);"
                                            " border-radius: 4px; padding: 3px 8px;"));
        stack->addWidget(badge, 0, Qt::AlignLeft);
    }
}

QString SimplifiedExperienceItemView::capitalized(const QString &text)
{
    // Lowering everything first means only word starts need changing: "CO-INVESTOR" becomes
    // "co-investor", and since the hyphen is neither letter nor digit, the result is
    // "Co-Investor".
    QString result = text.toLower();
    bool startOfWord = true;
    for (QChar &character : result) {
        if (character.isLetterOrNumber()) {
            if (startOfWord)
                character = character.toUpper();
            startOfWord = false;
        } else {
            startOfWord = true;
        }
    }
    return result;
}
