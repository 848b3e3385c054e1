// The notice the sequence editors (the campaign screen and the settings' inbox page) show while
// the founder's outreach sequence could not be loaded: the cause and "Retry", which loads the
// sequence again with the founder's edits laid over it. Hidden once it has loaded.
#pragma once

#include "ui/NoticeStrip.h"

class ProfileViewModel;

class SequenceLoadNotice : public NoticeStrip
{
    Q_OBJECT
public:
    explicit SequenceLoadNotice(ProfileViewModel *store, QWidget *parent = nullptr);

private:
    void retry();
    void refresh();

    ProfileViewModel *m_store;
    bool m_retrying = false;
};
