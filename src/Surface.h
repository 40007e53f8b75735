// The control surface: one output of a private engine copy evaluated over a grid of two inputs, painted in
// colours with contour lines on top, and the value under the mouse read out as a tool tip.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qwt_raster_data.h>

#include <memory>
#include <utility>
#include <vector>

#include "ov/Engine.h"

class QEvent;
class QMenu;
class QObject;
class QPaintDevice;

namespace ov {
class Variable;
}

namespace Ui {
class Surface;
}

namespace ovqt {

class Surface : public QWidget, public QwtRasterData {
    Q_OBJECT
public:
    struct Point {
        double x;
        double y;
        double z;
    };
    using Grid = std::vector<std::vector<Point>>;

    explicit Surface(QWidget* parent = nullptr);
    ~Surface() override;

    // Takes a copy of the engine; every input starts at the minimum of its range.
    void setEngine(ov::Engine* engine);

    // Evaluates width x height points of the output over the ranges of the axis boxes, then paints them.
    void computeGrid(ov::Variable* inputA, ov::Variable* inputB, ov::Variable* output, ov::Engine* engine, int width,
                     int height);
    void paintImage(int width, int height);
    // Re-colours the grid there is; nothing without one.
    void updateColors();
    void showImage();
    void drawContours(QPaintDevice* device) const;
    // The lowest and highest finite output of the grid; low > high when there is none.
    std::pair<double, double> finiteRange() const;

    // The z of the grid point at the truncated coordinates; std::out_of_range outside the grid.
    double value(double x, double y) const override;

    // The levels of n contours between the two ends, the lower end included and the upper one not.
    static QList<double> contourLevels(double minimum, double maximum, int n);

    static bool toolTipFilter(QObject* watched, QEvent* event, QWidget* userWidget);

    const Grid& grid() const { return _grid; }
    const QImage& image() const { return _image; }
    ov::Engine* engine() { return &_engine; }

    // The menus of the two tool buttons, owned by the caller, and what their entries do.
    std::unique_ptr<QMenu> inputsMenu();
    std::unique_ptr<QMenu> optionsMenu();
    void onOptionChosen(const QString& text);
    void swapAxes();
    void saveSurface();

    void updateLabels();

signals:
    void progress(int value);

public slots:
    void onChangeInputA(int index);
    void onChangeInputB(int index);
    void onChangeOutput(int index);
    void onChangeMinimum(const QColor& color);
    void onChangeMaximum(const QColor& color);
    void onChangeContour(const QColor& color);
    void onChangeSkin();
    void onChangeSpinBox(double value);
    void onClickInputs();
    void onClickOptions();
    void setLevelsOfContours(int levels);
    void setWidthOfContours(int width);
    void onStretchSurface(bool stretch);
    void onClickGenerate();

private:
    QColor nanColor() const;
    // Leaves no grid and no picture.
    void dropGrid();
    // Runs the menu at the cursor and gives the text of the entry chosen: empty when none was, or when the
    // window went meanwhile (and took the menu with it).
    QString runMenu(std::unique_ptr<QMenu> menu);

    ov::Engine _engine;
    QImage _image;
    Grid _grid;
    double _minimumZ;
    double _maximumZ;
    // Set once canvas was first given a picture, an empty one included.
    bool _pictureGiven = false;
    // The menu of a tool button while it runs.
    QPointer<QMenu> _openMenu;
    std::unique_ptr<Ui::Surface> _ui;
};

}  // namespace ovqt
