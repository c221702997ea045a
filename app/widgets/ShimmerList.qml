import QtQuick
import Lumivast

// Five shimmering rows standing in for a list that is loading. Not scrollable.
Column {
    id: list

    topPadding: 6
    bottomPadding: 6
    spacing: 12

    Repeater {
        model: 5

        ShimmerBox {
            x: AppSpacing.md
            width: list.width - 2 * AppSpacing.md
            height: 100
            radius: AppRadius.md
        }
    }
}
