// An investor's round 96-point photo with its grey ring and, when there is a score, the score
// badge on its lower right: a white disc whose arc in the score colour runs clockwise from the top.
#pragma once

#include <QUrl>
#include <QWidget>

#include <optional>

class AsyncImage;

class ProfilePhotoView : public QWidget
{
    Q_OBJECT
public:
    ProfilePhotoView(const QUrl &photo, std::optional<qint64> score, QWidget *parent = nullptr);
    AsyncImage *photo() const { return m_photo; }

private:
    AsyncImage *m_photo;
};
