import QtQuick
import Lumivast

// The grid tile's picture growing into the viewer's page: a copy of the tile's thumbnail moves
// from the tile's place to where the viewer shows the photo (fitted inside this item, which
// covers the viewer) while the viewer fades in, then goes. Put it above the viewer.
Item {
    id: hero

    property int duration: 300
    readonly property bool running: grow.running
    /// Where the copy lands, in this item's coordinates.
    property rect target: Qt.rect(0, 0, 0, 0)

    /// The photo of `aspectRatio` (width over height; 0 when unknown fills the whole item),
    /// fitted inside this item.
    function fittedRect(aspectRatio) {
        if (aspectRatio <= 0 || hero.width <= 0 || hero.height <= 0)
            return Qt.rect(0, 0, hero.width, hero.height)
        const width = Math.min(hero.width, hero.height * aspectRatio)
        const height = width / aspectRatio
        return Qt.rect((hero.width - width) / 2, (hero.height - height) / 2, width, height)
    }

    /// Grows `url` from `tile` (any item in the window) into the photo's place, fading `viewer`
    /// in at the same pace.
    function start(tile, url, aspectRatio, viewer) {
        const from = tile.mapToItem(hero, 0, 0, tile.width, tile.height)
        hero.target = hero.fittedRect(aspectRatio)
        proxy.url = url
        proxy.decodeSize = Qt.size(Math.ceil(hero.target.width * Screen.devicePixelRatio),
                                   Math.ceil(hero.target.height * Screen.devicePixelRatio))
        proxy.x = from.x
        proxy.y = from.y
        proxy.width = from.width
        proxy.height = from.height
        fade.target = viewer
        proxy.visible = true
        grow.restart()
    }

    enabled: false
    Accessible.ignored: true

    CachedImage {
        id: proxy
        objectName: "heroProxy"
        visible: false
        // Cropped like the square tile at first; the target has the photo's own aspect, so at
        // the end the crop is the whole photo, as the viewer shows it.
        fit: Image.PreserveAspectCrop
    }

    ParallelAnimation {
        id: grow

        onFinished: proxy.visible = false

        NumberAnimation {
            target: proxy
            property: "x"
            to: hero.target.x
            duration: hero.duration
            easing.type: Easing.OutCubic
        }
        NumberAnimation {
            target: proxy
            property: "y"
            to: hero.target.y
            duration: hero.duration
            easing.type: Easing.OutCubic
        }
        NumberAnimation {
            target: proxy
            property: "width"
            to: hero.target.width
            duration: hero.duration
            easing.type: Easing.OutCubic
        }
        NumberAnimation {
            target: proxy
            property: "height"
            to: hero.target.height
            duration: hero.duration
            easing.type: Easing.OutCubic
        }
        NumberAnimation {
            id: fade
            property: "opacity"
            from: 0
            to: 1
            duration: hero.duration
        }
    }
}
