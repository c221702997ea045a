import QtQuick
import Lumivast

// Text that a screen reader reads too. A plain Text is invisible to assistive technology, so
// whatever a sighted user reads (titles, names, counts, messages) uses this instead.
AppText {
    id: label

    Accessible.role: Accessible.StaticText
    Accessible.name: label.text
}
