#pragma once

// How the window's squares keep their shape: the fit the preview's menu
// chose (a stretch at every start), the ground of a pad, and the crop the
// user moves over the picture by dragging and takes closer or wider with
// the wheel. The crop starts at the picture's automatic focus, found once
// on a small copy of the picture and kept for a return to it.

#include <cstdint>
#include <optional>

#include "imaging/draw/focus.h"
#include "imaging/raster.h"
#include "imaging/draw/square_fit.h"

// The grounds the menu offers a pad.
enum class GroundChoice { White, Black, Clear, Blur };

class SquareChoice {
public:
    // Each notch of the wheel takes the crop's side this much closer, or
    // back by as much.
    static constexpr double shareStep = 0.9;

    Fit fit() const { return fit_; }
    GroundChoice ground() const { return ground_; }
    FocusPoint focus() const { return focus_; }
    double share() const { return share_; }

    // The fit and ground that squares are drawn with from now on.
    void chooseFit(Fit fit) { fit_ = fit; }
    void chooseGround(GroundChoice ground) { ground_ = ground; }

    // A new picture of width x height: its crop is the largest square at
    // the automatic focus that sample (its attentionSample) gives, or at
    // its centre without one. The fit and the ground stay.
    void startPicture(std::int32_t width, std::int32_t height, std::optional<Raster> sample);

    // The picture is dragged by dx, dy pixels of a preview that shows the
    // crop shownSide pixels wide: the crop moves the other way over the
    // picture, no further than its edges.
    void dragPicture(double dx, double dy, std::int32_t shownSide);
    // notches of the wheel: forward (above 0) takes a smaller square, down
    // to the least share; backward a larger one, up to the largest square.
    // The centre stays where it can.
    void turnWheel(int notches);
    // The crop goes back to the automatic focus for its present share.
    void returnToAutomaticFocus();

    // The choice as every square of the window is drawn with it.
    FitChoice fitChoice() const;

private:
    void keepFocusInside();

    Fit fit_ = Fit::Stretch;
    GroundChoice ground_ = GroundChoice::White;
    FocusPoint focus_;
    double share_ = 1.0;
    std::int32_t width_ = 1;
    std::int32_t height_ = 1;
    std::optional<Raster> sample_;
};

// The window's one choice.
SquareChoice& windowSquareChoice();
