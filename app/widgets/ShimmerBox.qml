import QtQuick
import Lumivast

// A placeholder box with a highlight sweeping across it while content loads.
Rectangle {
    id: box

    property bool running: box.visible
    property real sweep: 0

    readonly property color base: AppTheme.zide.shimmerBase
    readonly property color highlight: AppTheme.zide.shimmerHighlight

    radius: AppRadius.sm
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop {
            position: Math.max(0, Math.min(1, box.sweep - 0.3))
            color: box.base
        }
        GradientStop {
            position: Math.max(0, Math.min(1, box.sweep))
            color: box.highlight
        }
        GradientStop {
            position: Math.max(0, Math.min(1, box.sweep + 0.3))
            color: box.base
        }
    }

    NumberAnimation on sweep {
        from: -0.3
        to: 1.3
        duration: AppTheme.shimmerDuration
        loops: Animation.Infinite
        running: box.running
    }
}
