export function BrandMark({ size = 28 }: { size?: number }) {
  return (
    <svg width={size} height={size} viewBox="0 0 64 64" aria-hidden="true" focusable="false">
      <rect width="64" height="64" rx="14" fill="#0f172a" />
      <polygon points="12.8,49.3 19.8,17.3 28.8,17.3 21.8,49.3" fill="#2b6cf6" />
      <polygon points="26.2,49.3 33.3,11.5 42.2,11.5 35.2,49.3" fill="#f1f5f9" />
      <polygon points="39.7,49.3 45.4,23.7 53.8,23.7 48.0,49.3" fill="#e5453e" />
    </svg>
  );
}
