pragma Singleton

import QtQuick
import Lumivast

// The app's one dark theme: colours by role, type and the defaults the shared pieces draw with.
QtObject {
    // Palette by role.
    readonly property color background: "#080808"
    readonly property color surface: "#0F0F0F"
    readonly property color surfaceRaised: "#111111"
    readonly property color sidebar: "#0A0A0A"
    readonly property color primary: "#00FF87"
    readonly property color textOnPrimary: "black"
    readonly property color secondary: "#00D4FF"
    readonly property color tertiary: "#A855F7"
    readonly property color error: "#FF5F57"
    readonly property color success: "#28C840"
    readonly property color warning: "#FFBD2E"
    readonly property color textPrimary: "white"
    readonly property color textSecondary: "#9CA3AF"
    readonly property color textMuted: "#6B7280"
    readonly property color textFaint: "#4B5563"
    readonly property color outline: Qt.rgba(1, 1, 1, 0.10)
    readonly property color divider: Qt.rgba(1, 1, 1, 0.05)
    readonly property color gradientStart: "#00FF87"
    readonly property color gradientEnd: "#00D4FF"

    // Washes: a colour laid thinly over the dark surfaces, by strength. `tint` makes one of any
    // colour (an accent given at run time); the named ones below are the common cases.
    readonly property real tintFaint: 0.06
    readonly property real tintSubtle: 0.08
    readonly property real tintSoft: 0.12
    readonly property real tintMedium: 0.16
    readonly property real tintBorder: 0.3
    readonly property real tintStrong: 0.5
    readonly property color primaryWash: tint(primary, tintSubtle)
    readonly property color primarySoft: tint(primary, tintSoft)
    /// The selected entry of a navigation list.
    readonly property color navigationSelected: Qt.rgba(0, 1, 0.53, 0.1)
    readonly property color secondarySoft: tint(secondary, tintSoft)
    readonly property color errorSoft: tint(error, tintSoft)
    readonly property color errorBorder: tint(error, tintBorder)
    // White washes: hover on dark rows, tracks.
    readonly property color wash: Qt.rgba(1, 1, 1, 0.05)
    readonly property color washStrong: Qt.rgba(1, 1, 1, 0.08)
    // Black scrims over pictures: badges, bars, shading.
    readonly property color scrimLight: Qt.rgba(0, 0, 0, 0.55)
    readonly property color scrim: Qt.rgba(0, 0, 0, 0.6)
    readonly property color scrimStrong: Qt.rgba(0, 0, 0, 0.7)
    // Behind modal dialogs.
    readonly property color barrier: Qt.rgba(0x08 / 255, 0x08 / 255, 0x08 / 255, 0.85)
    readonly property color barrierStrong: Qt.rgba(0x08 / 255, 0x08 / 255, 0x08 / 255, 0.9)
    readonly property color barrierLight: Qt.rgba(0x08 / 255, 0x08 / 255, 0x08 / 255, 0.6)

    readonly property zideColors zide: ThemeAssets.zide

    /// `base` at `strength` opacity.
    function tint(base, strength) {
        return Qt.rgba(base.r, base.g, base.b, strength);
    }

    // Type. The body face is also the application's default font (ThemeAssets sets it), so fields
    // and controls draw in it without naming it; text goes through AppText, whose role picks a size.
    readonly property string fontFamily: ThemeAssets.bodyFamily
    readonly property string displayFamily: ThemeAssets.displayFamily
    readonly property string iconFamily: ThemeAssets.iconFamily
    readonly property int displayWeight: Font.Bold
    readonly property int fontCaption: 12
    readonly property int fontBodySmall: 13
    readonly property int fontBody: 14
    readonly property int fontTitle: 16
    readonly property int fontHeadline: 20
    readonly property int fontAppBarTitle: 22
    readonly property real appBarTitleSpacing: 1.5
    readonly property int fontDialogTitle: 24
    readonly property real dialogTitleSpacing: 1
    /// Sizes by AppText.Role, in the enum's order.
    readonly property var fontSizes: [fontCaption, fontBodySmall, fontBody, fontTitle, fontHeadline, fontDialogTitle]

    // Component defaults.
    readonly property int buttonHeight: 48
    readonly property int buttonFontSize: 14
    readonly property color buttonDisabled: "#374151"
    readonly property color buttonDisabledText: "#6B7280"
    readonly property real outlinedBorderWidth: 1.5
    readonly property color outlinedBorder: Qt.rgba(0, 1, 0.53, 0.20)
    readonly property color fieldFill: "#111111"
    readonly property color fieldBorder: outline
    readonly property color fieldFocusBorder: secondary
    readonly property int fieldBorderWidth: 1
    readonly property int fieldFocusBorderWidth: 2
    readonly property int fieldErrorFontSize: 12
    readonly property color progressColor: primary
    readonly property color progressTrack: "#0D0D0D"
    readonly property color sheetColor: surface
    readonly property int sheetRadius: 24
    readonly property color dragHandle: "#4B5563"
    readonly property color dialogColor: surface
    readonly property int dialogRadius: 24
    readonly property color checkboxTick: "black"

    // Keyboard focus: a ring just outside whatever holds the keyboard.
    readonly property color focusRing: secondary
    readonly property int focusRingWidth: 2
    readonly property int focusRingGap: 3

    // Toasts: the four kinds differ only in accent and icon.
    readonly property var toastAccents: ["#00FF87", "#FF5F57", "#00D4FF", "#FFBD2E"]
    readonly property var toastIcons: ["check_circle", "error", "info", "warning"]
    readonly property color toastCard: Qt.rgba(0x11 / 255, 0x11 / 255, 0x11 / 255, 0.88)
    readonly property color toastMessage: "#9CA3AF"
    readonly property int toastWidth: 360

    // Motion.
    readonly property int pulseDuration: 1800
    readonly property int tapDownDuration: 100
    readonly property int tapUpDuration: 80
    readonly property real tapScale: 0.95
    readonly property int listItemDuration: 375
    readonly property int listItemStagger: 50
    readonly property int toastDuration: 300
    readonly property int shimmerDuration: 1500
}
