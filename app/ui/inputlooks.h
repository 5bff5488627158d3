// The read-only switch and the input colours (0x00BBGGRR) of a record pane: the back colours of
// needed, optional and locked boxes. The pane paints them in applyReadOnlyLook, which every
// change of a colour calls.
#pragma once

#include <QtGlobal>

class InputLooks {
public:
    virtual ~InputLooks() = default;

    void setBackColorNeed(qint32 colour) {
        m_backColorNeed = colour;
        applyReadOnlyLook();
    }
    void setBackColorOptional(qint32 colour) {
        m_backColorOptional = colour;
        applyReadOnlyLook();
    }
    qint32 BackColorReadOnly() const { return m_backColorReadOnly; }

protected:
    virtual void applyReadOnlyLook() = 0;

    bool m_readOnly = false;
    qint32 m_backColorNeed = 16769476;
    qint32 m_backColorOptional = 16777215;
    qint32 m_backColorReadOnly = 0;
};
