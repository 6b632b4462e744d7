'use client';

import { youtubeEmbedUrl } from '../lib/enlaces';
import { useDialogo } from './useDialogo';

export interface Video {
  url: string;
  titulo: string;
  id: string;
}

const PERMISOS = 'accelerometer; autoplay; clipboard-write; encrypted-media; gyroscope; picture-in-picture';

/** YouTube's privacy-enhanced player over the page; Escape or a click outside closes it. */
export function VideoModal({
  video,
  onClose,
  onOpenExternal,
}: {
  video: Video | null;
  onClose: () => void;
  onOpenExternal: (url: string) => void;
}) {
  useDialogo(!!video, onClose);

  if (!video) return null;
  return (
    <div className="modal-backdrop" onClick={onClose}>
      <div
        className="modal modal-video"
        role="dialog"
        aria-modal="true"
        aria-label={video.titulo}
        onClick={(e) => e.stopPropagation()}
      >
        <div className="modal-head">
          <strong className="modal-title">{video.titulo}</strong>
          <div className="modal-actions">
            <button type="button" className="btn btn-sm btn-ghost" onClick={() => onOpenExternal(video.url)}>
              Abrir en YouTube ↗
            </button>
            <button type="button" className="btn btn-sm" onClick={onClose}>
              Cerrar ✕
            </button>
          </div>
        </div>
        <div className="video-frame">
          <iframe
            src={youtubeEmbedUrl(video.id)}
            title={video.titulo}
            allow={PERMISOS}
            allowFullScreen
          />
        </div>
      </div>
    </div>
  );
}
