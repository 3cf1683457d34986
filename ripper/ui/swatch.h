// A filled square whose fill colour is set as a packed colour (R + 256 G + 65536 B), with a
// one-pixel black border: one palette swatch of the main window.
#pragma once

#include <QWidget>
#include <cstdint>

namespace ripper::ui {

class SwatchShape : public QWidget {
    Q_OBJECT

public:
    explicit SwatchShape(QWidget* parent = nullptr);

    void setFillColor(std::uint32_t packed);
    std::uint32_t fillColor() const { return fill_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::uint32_t fill_ = 0;
};

}  // namespace ripper::ui
