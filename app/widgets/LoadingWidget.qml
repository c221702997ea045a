import QtQuick
import Lumivast

// A centred spinner in the primary colour.
Item {
    implicitWidth: 40
    implicitHeight: 40

    ProgressRing {
        anchors.centerIn: parent
        width: 32
        height: 32
        color: AppTheme.primary
    }
}
