import QtQuick
import Lumivast

// The sign-out confirmation the sidebar's "Logout" opens; answers true for "Sign Out".
DesktopConfirmDialog {
    icon: "logout"
    title: "Sign Out"
    message: "Are you sure you want to sign out?\nYou'll need to verify your phone number to log back in."
    confirmLabel: "Sign Out"
    barrierName: "Logout"
}
