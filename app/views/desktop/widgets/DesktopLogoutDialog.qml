import QtQuick
import QtQuick.Controls
import Lumivast

// The sign-out confirmation the sidebar's "Logout" opens; answers true for "Sign Out".
DesktopConfirmDialog {
    icon: "logout"
    title: "Sign Out"
    message: "Are you sure you want to sign out?\nYou'll need to verify your phone number to log back in."
    confirmLabel: "Sign Out"

    Overlay.modal: Rectangle {
        color: Qt.rgba(0x08 / 255, 0x08 / 255, 0x08 / 255, 0.85)
        Accessible.name: "Logout"
    }
}
