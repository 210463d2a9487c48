#include "saver/show/MediaPresentation.h"

#include "saver/show/FlashPresentation.h"
#include "saver/show/MoviePresentation.h"
#include "saver/show/RealPresentation.h"

TMediaPresentation::TMediaPresentation(TControls controls, TShowSite site, QObject* parent) : QObject(parent)
{
    if (controls.Flash) {
        m_flash = new TFlashPresentation(controls.Flash, controls.TimerCheck, site, this);
        connect(m_flash, &TFlashPresentation::Ended, this, &TMediaPresentation::Ended);
    }
    if (controls.Movie) {
        m_movie = new TMoviePresentation(controls.Movie, controls.MoviePanel, controls.TimerCheck, site, this);
        connect(m_movie, &TMoviePresentation::Ended, this, &TMediaPresentation::Ended);
    }
    if (controls.Real) {
        m_real = new TRealPresentation(controls.Real, site, this);
        connect(m_real, &TRealPresentation::Ended, this, &TMediaPresentation::Ended);
    }
}

void TMediaPresentation::Play(const TItemRecord& item)
{
    if (item.Kind == ItemKindFlash && m_flash)
        m_flash->PlayFlash(item);
    else if (item.Kind == ItemKindMovie && m_movie)
        m_movie->PlayMovie(item);
    else if (item.Kind == ItemKindReal && m_real)
        m_real->PlayReal(item);
    else
        emit Ended(UnplayableItemRestMs);
}

void TMediaPresentation::Leave(std::uint8_t kind)
{
    if (kind == ItemKindFlash && m_flash)
        m_flash->Leave();
    else if (kind == ItemKindMovie && m_movie)
        m_movie->Leave();
    else if (kind == ItemKindReal && m_real)
        m_real->Leave();
}
