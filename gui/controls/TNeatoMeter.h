// TNeatoMeter: the progress meter drawn with its frame, bevel, direction and optional picture.
#pragma once

#include "core/controls/TMeterGeometry.h"
#include "gui/controls/TMeterBase.h"

#include <QPixmap>

enum class TMeterStyle { msStandard };

// A bar that fills in one of four directions, with a centred text that reads in contrasting
// colours on both sides of the bar's edge (ForeColor on BackColor and the other way about), or in
// the font colour (the palette's window-text colour) with UseFontColor or a picture. 180 x 25
// pixels when made; paints its whole area itself.
class TNeatoMeter : public TMeterBase {
    Q_OBJECT
public:
    explicit TNeatoMeter(QWidget* parent = nullptr);

    // Bevel width in pixels, 0 .. 10 (others are brought into range); 1 at first.
    int BevelDepth() const { return m_BevelDepth; }
    void SetBevelDepth(int depth);
    // btInset at first: highlight at the bottom and right, shadow at the top and left.
    TBevelType BevelType() const { return m_BevelType; }
    void SetBevelType(TBevelType type);
    // Picture for the done part (a copy is kept); empty at first.
    const QPixmap& Bitmap() const { return m_Bitmap; }
    void SetBitmap(const QPixmap& bitmap);
    // How the picture fills: stretched over the done part, tiled over it, or tiled over the whole
    // bar with the rest inverted. dsStretch at first.
    TBitmapDrawStyle BitmapDrawStyle() const { return m_BitmapDrawStyle; }
    void SetBitmapDrawStyle(TBitmapDrawStyle style);
    // mdLeftToRight at first.
    TMeterDirection Direction() const { return m_Direction; }
    void SetDirection(TMeterDirection direction);
    TMeterStyle Style() const { return m_Style; }
    void SetStyle(TMeterStyle style);
    // Keep the font colour for the text instead of the contrasting colours; false at first.
    bool UseFontColor() const { return m_UseFontColor; }
    void SetUseFontColor(bool use);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_BevelDepth = 1;
    TBevelType m_BevelType = TBevelType::btInset;
    QPixmap m_Bitmap;
    TBitmapDrawStyle m_BitmapDrawStyle = TBitmapDrawStyle::dsStretch;
    TMeterDirection m_Direction = TMeterDirection::mdLeftToRight;
    TMeterStyle m_Style = TMeterStyle::msStandard;
    bool m_UseFontColor = false;
};
