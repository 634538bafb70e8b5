import { useEffect, useState } from "react";
import { MainSidebar } from "./MainSidebar";
import { shellPages, type PageId } from "./shellPages";

export function DesktopShell() {
  const [currentPage, setCurrentPage] = useState<PageId>("remote");
  const page = shellPages.find(({ id }) => id === currentPage)!;

  useEffect(() => {
    document.title = `Brenvoly Remote — ${page.label}`;
  }, [page]);

  return (
    <main className="desktop-shell">
      <MainSidebar currentPage={currentPage} openPage={setCurrentPage} />
      <div className="application-body">
        <page.Page key={page.id} />
      </div>
    </main>
  );
}
