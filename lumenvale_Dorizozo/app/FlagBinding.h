// A Boolean owned by one object and written by another, like a two-way binding: the owner
// reacts to changes, the holder of the binding sets it (for example a banner hiding itself).
#pragma once

#include <QObject>

class FlagBinding : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool value READ value WRITE setValue NOTIFY valueChanged)
public:
    explicit FlagBinding(QObject *parent = nullptr);

    bool value() const { return m_value; }
    // Setting the value it already has announces nothing.
    void setValue(bool value);

Q_SIGNALS:
    void valueChanged(bool value);

private:
    bool m_value = false;
};
